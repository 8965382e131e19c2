// A cache bounded by the summed cost of its entries (bytes, say): the
// least recently used entries go first when a new one does not fit.
// Not thread-safe; the photo grid uses it on the main thread.
#pragma once

#include <cstddef>
#include <list>
#include <unordered_map>
#include <utility>

template <class Key, class Value, class Hash = std::hash<Key>>
class TwLruCache {
public:
    explicit TwLruCache(std::size_t maxCost) : m_maxCost(maxCost) {}

    // Null when absent; a hit becomes the most recently used entry.
    const Value* find(const Key& key) {
        const auto it = m_index.find(key);
        if (it == m_index.end()) return nullptr;
        m_order.splice(m_order.begin(), m_order, it->second);
        return &it->second->value;
    }
    bool contains(const Key& key) const { return m_index.count(key) != 0; }

    void insert(const Key& key, Value value, std::size_t cost) {
        erase(key);
        m_order.push_front(Node{key, std::move(value), cost});
        m_index.emplace(key, m_order.begin());
        m_cost += cost;
        while (m_cost > m_maxCost && m_order.size() > 1) erase(m_order.back().key);
    }
    void erase(const Key& key) {
        const auto it = m_index.find(key);
        if (it == m_index.end()) return;
        m_cost -= it->second->cost;
        m_order.erase(it->second);
        m_index.erase(it);
    }
    std::size_t size() const { return m_order.size(); }
    std::size_t cost() const { return m_cost; }

private:
    struct Node {
        Key key;
        Value value;
        std::size_t cost;
    };
    std::size_t m_maxCost;
    std::size_t m_cost = 0;
    std::list<Node> m_order;
    std::unordered_map<Key, typename std::list<Node>::iterator, Hash> m_index;
};
