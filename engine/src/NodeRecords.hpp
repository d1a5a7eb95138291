#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/Node.hpp"

namespace engine {

// The part of a record (a running action, a timer) that chains it to its node.
struct NodeRecord {
    Node* node = nullptr;  // null once dropped
    NodeRecord* next = nullptr;
    NodeRecord* previous = nullptr;
};

// Records that belong to nodes, kept in the order they were added, each also in a chain of
// its node's own, so that dropping what one node has costs what that node has rather than
// what the whole engine has. Records stay at their addresses while they exist (an action
// watches a flag in its own) and come from blocks that are reused, so adding one allocates
// nothing once the blocks have grown. A dropped record stays in the order, marked, until
// compact(), so that the order may be walked while call-backs drop and add records.
template <class Record, NodeChain Node::*Chain>
class NodeRecords {
public:
    NodeRecords() = default;
    NodeRecords(const NodeRecords&) = delete;
    NodeRecords& operator=(const NodeRecords&) = delete;
    ~NodeRecords() {
        // Nodes that outlive the engine must not reach into these blocks.
        for (Record* record : order_) {
            if (record->node != nullptr) record->node->*Chain = {};
        }
    }

    // A new record with a default payload, last in the order and in its node's chain.
    Record& add(Node& node) {
        if (free_ == nullptr) grow();
        Record* record = free_;
        free_ = static_cast<Record*>(record->next);
        record->node = &node;
        record->next = nullptr;
        NodeChain& chain = node.*Chain;
        record->previous = chain.last;
        if (chain.last != nullptr) {
            chain.last->next = record;
        } else {
            chain.first = record;
        }
        chain.last = record;
        ++chain.count;
        order_.push_back(record);
        return *record;
    }

    // Takes the record out of its node's chain; it leaves the order at the next compact().
    void drop(Record& record) {
        if (record.node == nullptr) return;
        NodeChain& chain = record.node->*Chain;
        (record.previous != nullptr ? record.previous->next : chain.first) = record.next;
        (record.next != nullptr ? record.next->previous : chain.last) = record.previous;
        --chain.count;
        record.node = nullptr;
        record.next = record.previous = nullptr;
        dirty_ = true;
    }

    // Calls f on each record of the node, in the order they were added; f may drop it.
    template <class F>
    void forEachOf(const Node& node, F&& f) const {
        for (NodeRecord* link = (node.*Chain).first; link != nullptr;) {
            NodeRecord* next = link->next;
            f(*static_cast<Record*>(link));
            link = next;
        }
    }

    std::size_t size() const { return order_.size(); }
    Record& operator[](std::size_t i) { return *order_[i]; }

    // Removes the dropped records from the order; their payloads go now.
    void compact() {
        if (!dirty_) return;
        dirty_ = false;
        std::size_t kept = 0;
        for (Record* record : order_) {
            if (record->node != nullptr) {
                order_[kept++] = record;
                continue;
            }
            *record = Record{};
            record->next = free_;
            free_ = record;
        }
        order_.resize(kept);
    }

private:
    static constexpr std::size_t BlockSize = 256;

    void grow() {
        blocks_.push_back(std::make_unique<Record[]>(BlockSize));
        Record* block = blocks_.back().get();
        for (std::size_t i = BlockSize; i-- > 0;) {
            block[i].next = free_;
            free_ = &block[i];
        }
    }

    std::vector<Record*> order_;
    std::vector<std::unique_ptr<Record[]>> blocks_;
    Record* free_ = nullptr;  // chained through next
    bool dirty_ = false;
};

}  // namespace engine
