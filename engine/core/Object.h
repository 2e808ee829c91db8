#pragma once
// Engine objects: the common base of scene objects, components, scenes and assets.
//
// Every engine object has a name, hide flags and a handle: a slot in the engine's object table and
// the slot's generation. A `Ref<T>` (Ref.h) keeps the handle instead of a pointer, so it reads as
// none once its object is gone, however long it is kept. Scene objects and components are
// destroyed with `Destroy` (at the end of the current frame, the usual form) or `DestroyImmediate`;
// until then they stay fully alive. Assets are owned by whoever loaded them and refuse `Destroy`.
//
// Objects are created, destroyed and used on the main thread. Handles are created and released
// under a lock, and resolved without one, so assets built off the main thread are safe too.

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class TypeInfo;

// ---- Hide flags -------------------------------------------------------------------------------
// Recorded for the tools and the template writer (which skips objects that are not to be saved);
// the headless engine draws no hierarchy and unloads nothing on its own.
enum class HideFlags : std::uint8_t {
    None = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSaveInEditor = 4,
    NotEditable = 8,
    DontSaveInBuild = 16,
    DontUnloadUnusedAsset = 32,
    DontSave = 52,         // DontSaveInEditor | DontSaveInBuild | DontUnloadUnusedAsset
    HideAndDontSave = 61,  // HideInHierarchy | DontSave | NotEditable
};

constexpr HideFlags operator|(HideFlags a, HideFlags b) {
    return static_cast<HideFlags>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr HideFlags operator&(HideFlags a, HideFlags b) {
    return static_cast<HideFlags>(static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b));
}
// True when every bit of `wanted` is set in `flags`.
constexpr bool HasFlags(HideFlags flags, HideFlags wanted) {
    return (flags & wanted) == wanted;
}

// ---- Handle -----------------------------------------------------------------------------------
// Slot index and generation; index 0 is never used, so a default handle names no object.
struct ObjectHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    friend bool operator==(ObjectHandle, ObjectHandle) = default;
};

// ---- Object -----------------------------------------------------------------------------------
class Object {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // A component's name is its scene object's name; renaming a component renames the object.
    virtual const std::string& name() const { return m_name; }
    virtual void SetName(std::string name) { m_name = std::move(name); }

    HideFlags hideFlags() const { return m_hideFlags; }
    void SetHideFlags(HideFlags flags) { m_hideFlags = flags; }

    ObjectHandle handle() const { return m_handle; }
    // A number that no other live object has (the handle's slot index).
    std::int32_t GetInstanceID() const { return static_cast<std::int32_t>(m_handle.index); }

    // The registered type of this object (TypeInfo.h), or none for a class never registered.
    virtual const TypeInfo* GetType() const;
    // The registered simple name, else the C++ class name; for log lines.
    std::string TypeName() const;

    // Destroys a scene object (with its children and components) or a component at the end of the
    // current frame. None, or an object already destroyed, is ignored; an asset is refused with a
    // logged error.
    static void Destroy(Object* object);
    // The same at once. Never destroy the object whose callback is running from inside it.
    static void DestroyImmediate(Object* object);
    // Moves the root of a scene object's hierarchy (or of a component's object) to the persistent
    // scene, so that loading another scene keeps it.
    static void DontDestroyOnLoad(Object* object);

protected:
    explicit Object(std::string name = {});

    // What Destroy and DestroyImmediate do for this kind of object; the default refuses.
    virtual void RequestDestroy(bool immediate);
    virtual void RequestKeepOnLoad();

private:
    std::string m_name;
    HideFlags m_hideFlags = HideFlags::None;
    ObjectHandle m_handle;
};

namespace detail {
// The live object behind `handle`, or none. Cheap: a table index and a generation compare.
Object* ResolveHandle(ObjectHandle handle) noexcept;
// Readable C++ name of a type for log lines ("game::Panel").
std::string DemangledName(const char* mangled);
}  // namespace detail

}  // namespace engine
