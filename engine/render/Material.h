#pragma once
// Material: a shader with the values it draws with.
//
// Nothing is drawn, so a material is its shader, its enabled keywords and its named properties
// (floats, integers, colours, vectors, textures), kept in a MaterialValues that a blit copies into
// its record (Graphics.h), which is how a test sees what a draw used. A material is an object of
// its own: two materials with equal values are still two materials (compare them by pointer or
// Ref).
//
// A property keeps the kind it was last set with; reading it as another kind, or reading a
// property never set, gives the neutral value (0, zero vector, clear colour, none). Keywords are a
// set of names: enabling one twice lists it once.
//
// Ownership as for textures (Texture.h): `Create` makes a material the engine holds until it is
// destroyed; the constructor makes one its maker owns. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace engine {

using MaterialValue = std::variant<float, std::int32_t, Color, Vector4, Ref<Texture>>;

class MaterialValues {
public:
    void SetFloat(std::string_view name, float value) { Set(name, value); }
    void SetInt(std::string_view name, std::int32_t value) { Set(name, value); }
    void SetColor(std::string_view name, const Color& value) { Set(name, value); }
    void SetVector(std::string_view name, const Vector4& value) { Set(name, value); }
    void SetTexture(std::string_view name, Texture* value) { Set(name, Ref<Texture>(value)); }

    float GetFloat(std::string_view name) const { return Get<float>(name); }
    std::int32_t GetInt(std::string_view name) const { return Get<std::int32_t>(name); }
    Color GetColor(std::string_view name) const { return Get<Color>(name); }
    Vector4 GetVector(std::string_view name) const { return Get<Vector4>(name); }
    Texture* GetTexture(std::string_view name) const { return Get<Ref<Texture>>(name).Get(); }
    bool HasProperty(std::string_view name) const { return m_properties.contains(name); }
    const std::map<std::string, MaterialValue, std::less<>>& properties() const {
        return m_properties;
    }

    void EnableKeyword(std::string_view keyword) { m_keywords.emplace(keyword); }
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const { return m_keywords.contains(keyword); }
    // The enabled keywords, in name order.
    std::vector<std::string> keywords() const { return {m_keywords.begin(), m_keywords.end()}; }

private:
    template <class T>
    void Set(std::string_view name, T value) {
        auto found = m_properties.find(name);
        if (found == m_properties.end()) {
            m_properties.emplace(std::string(name), std::move(value));
        } else {
            found->second = std::move(value);
        }
    }
    template <class T>
    T Get(std::string_view name) const {
        const auto found = m_properties.find(name);
        if (found == m_properties.end()) return T{};
        const T* value = std::get_if<T>(&found->second);
        return value != nullptr ? *value : T{};
    }

    std::map<std::string, MaterialValue, std::less<>> m_properties;
    std::set<std::string, std::less<>> m_keywords;
};

class Material final : public Object {
public:
    // Named after its shader.
    explicit Material(Shader& shader);
    // A material the engine holds; none, with a logged error, for no shader (or without a
    // Player).
    static Material* Create(Shader* shader);

    // None once the shader is gone.
    Shader* shader() const { return m_shader.Get(); }
    // The shader's passes; 0 without a shader.
    int passCount() const;

    void SetFloat(std::string_view name, float value) { m_values.SetFloat(name, value); }
    void SetInt(std::string_view name, std::int32_t value) { m_values.SetInt(name, value); }
    void SetColor(std::string_view name, const Color& value) { m_values.SetColor(name, value); }
    void SetVector(std::string_view name, const Vector4& value) { m_values.SetVector(name, value); }
    void SetTexture(std::string_view name, Texture* value) { m_values.SetTexture(name, value); }
    float GetFloat(std::string_view name) const { return m_values.GetFloat(name); }
    std::int32_t GetInt(std::string_view name) const { return m_values.GetInt(name); }
    Color GetColor(std::string_view name) const { return m_values.GetColor(name); }
    Vector4 GetVector(std::string_view name) const { return m_values.GetVector(name); }
    Texture* GetTexture(std::string_view name) const { return m_values.GetTexture(name); }
    bool HasProperty(std::string_view name) const { return m_values.HasProperty(name); }

    void EnableKeyword(std::string_view keyword) { m_values.EnableKeyword(keyword); }
    void DisableKeyword(std::string_view keyword) { m_values.DisableKeyword(keyword); }
    bool IsKeywordEnabled(std::string_view keyword) const {
        return m_values.IsKeywordEnabled(keyword);
    }
    std::vector<std::string> shaderKeywords() const { return m_values.keywords(); }

    const MaterialValues& values() const { return m_values; }

protected:
    void RequestDestroy(bool immediate) override;

private:
    Ref<Shader> m_shader;
    MaterialValues m_values;
};

}  // namespace engine
