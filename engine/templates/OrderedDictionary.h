#pragma once
// OrderedDictionary<K, V>: a dictionary that keeps its entries in insertion order.
//
// Stored data needs both: lookups by name are single hash probes, and walks (saving, clearing
// every entry) see the entries in the order they were written. Keys cannot be changed in place,
// so iteration is read-only; values are reached for change through Find.
//
//     OrderedDictionary<std::string, Ref<Component>> binds;
//     binds.TryAdd("u_ComTitle", title);
//     if (Ref<Component>* found = binds.Find("u_ComTitle")) ...
//     for (const auto& [name, component] : binds) ...     // in insertion order

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
// Hashes std::string keys by their text, so that a std::string_view finds them without a copy.
template <class K>
struct DictionaryHash : std::hash<K> {};
template <>
struct DictionaryHash<std::string> {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept {
        return std::hash<std::string_view>{}(key);
    }
};
}  // namespace detail

template <class K, class V>
class OrderedDictionary {
public:
    using key_type = K;
    using mapped_type = V;
    using value_type = std::pair<K, V>;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    OrderedDictionary() = default;

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

    // The value stored under `key`, or none.
    template <class Key>
    V* Find(const Key& key) {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_entries[it->second].second;
    }
    template <class Key>
    const V* Find(const Key& key) const {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_entries[it->second].second;
    }
    template <class Key>
    bool Contains(const Key& key) const {
        return m_index.find(key) != m_index.end();
    }

    // Adds the entry at the end; false (and nothing changes) when the key is already present.
    bool TryAdd(K key, V value) {
        if (m_index.find(key) != m_index.end()) return false;
        m_index.emplace(key, m_entries.size());
        m_entries.emplace_back(std::move(key), std::move(value));
        return true;
    }
    // Replaces the value of a present key in its place, or adds the entry at the end.
    void Set(K key, V value) {
        if (V* present = Find(key)) {
            *present = std::move(value);
            return;
        }
        TryAdd(std::move(key), std::move(value));
    }
    // Removes the entry; the others keep their order. False when the key is not present.
    template <class Key>
    bool Remove(const Key& key) {
        auto it = m_index.find(key);
        if (it == m_index.end()) return false;
        const std::size_t at = it->second;
        m_index.erase(it);
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(at));
        for (std::size_t i = at; i < m_entries.size(); ++i) m_index[m_entries[i].first] = i;
        return true;
    }
    void Clear() {
        m_entries.clear();
        m_index.clear();
    }

    // Same entries in the same order.
    friend bool operator==(const OrderedDictionary& a, const OrderedDictionary& b) {
        return a.m_entries == b.m_entries;
    }

private:
    std::vector<value_type> m_entries;
    std::unordered_map<K, std::size_t, detail::DictionaryHash<K>, std::equal_to<>> m_index;
};

}  // namespace engine
