// Stored values nested in one another: how deep they may go, and that saving and copying them
// does work in proportion to their size.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "TemplatesTestSupport.h"
#include "engine/templates/Instantiate.h"

namespace {

// Counts the allocations made while `counting` is set. Copying a JSON subtree allocates once
// per node, so the count shows whether saving copies what it has already written.
std::atomic<bool> g_counting{false};
std::atomic<std::size_t> g_allocations{0};

}  // namespace

// The replacements pair malloc with free; the compiler cannot see that they belong together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace templatestest {

// A cell that holds another before a field of its own, and one that holds others in a
// dictionary: in both, the nested value is written before its neighbours.
class ChainCell : public Cell {
public:
    void VisitFields(engine::FieldVisitor& visitor) override {
        visitor.Field("m_Next", m_Next);
        visitor.Field("m_Tag", m_Tag);
    }
    std::unique_ptr<Cell> m_Next;
    std::int32_t m_Tag = 1;
};

class BranchCell : public Cell {
public:
    void VisitFields(engine::FieldVisitor& visitor) override { visitor.Field("m_Items", m_Items); }
    engine::OrderedDictionary<std::string, std::unique_ptr<Cell>> m_Items;
};

STG_REGISTER_TYPE(templatestest::ChainCell, templatestest::Cell, "tests.ChainCell");
STG_REGISTER_TYPE(templatestest::BranchCell, templatestest::Cell, "tests.BranchCell");

namespace {

using engine::LogLevel;
using engine::SceneObject;
using engine::Value;

// `levels` value lists, each holding the next, around an Int32.
Value NestedLists(std::size_t levels) {
    Value value(std::int32_t{7});
    for (std::size_t i = 0; i < levels; ++i) {
        Value::List list;
        list.push_back(std::move(value));
        value = Value(std::move(list));
    }
    return value;
}

std::string NestedListsText(std::size_t levels) {
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) text += R"({"type": "List", "value": [)";
    text += R"({"type": "Int32", "value": 7})";
    for (std::size_t i = 0; i < levels; ++i) text += "]}";
    return text;
}

std::unique_ptr<Cell> Chain(std::size_t levels) {
    std::unique_ptr<Cell> cell = std::make_unique<IntCell>();
    for (std::size_t i = 0; i < levels; ++i) {
        auto next = std::make_unique<ChainCell>();
        next->m_Next = std::move(cell);
        cell = std::move(next);
    }
    return cell;
}

std::unique_ptr<Cell> Branches(std::size_t levels) {
    std::unique_ptr<Cell> cell = std::make_unique<IntCell>();
    for (std::size_t i = 0; i < levels; ++i) {
        auto next = std::make_unique<BranchCell>();
        next->m_Items.TryAdd("deeper", std::move(cell));
        next->m_Items.TryAdd("beside", std::make_unique<IntCell>());
        cell = std::move(next);
    }
    return cell;
}

const char* const kDepthError = "stored values nested deeper than 256 levels";

TEST_F(TemplatesTest, StoredValuesNestedTooDeeplyAreRefusedWhenRead) {
    struct Case {
        std::size_t levels;
        bool refused;
    };
    for (const Case& c : {Case{100, false}, Case{5000, true}}) {
        SCOPED_TRACE(c.levels);
        log->Clear();
        const std::string text = R"({"objects": [{"name": "Deep", "components": [
            {"type": "tests.DataTable", "fields": {"m_Values": [)" +
                                 NestedListsText(c.levels) + "]}}]}]}";
        auto asset = engine::TemplateAsset::FromBytes(text, "Deep", resolver, "Deep.json");
        ASSERT_NE(asset, nullptr);
        SceneObject* copy = engine::Instantiate(*asset);
        EXPECT_EQ(copy == nullptr, c.refused);
        EXPECT_EQ(log->Contains(kDepthError), c.refused);
        if (copy != nullptr) {
            EXPECT_EQ(copy->GetComponent<DataTable>()->m_Values.at(0), NestedLists(c.levels));
        }
    }
}

// Saving and copying (field by field, or through the stored form) agree on what is too deep:
// 126 value lists around an Int32 give its stored path 255 pieces, 127 give it 257.
TEST_F(TemplatesTest, StoredValuesNestedTooDeeplyAreNeitherSavedNorCopied) {
    struct Case {
        std::size_t levels;
        bool refused;
    };
    for (const Case& c : {Case{126, false}, Case{127, true}, Case{5000, true}}) {
        SCOPED_TRACE(c.levels);
        log->Clear();
        SceneObject* root = SceneObject::Create("Deep");
        root->AddComponent<DataTable>()->m_Values.push_back(NestedLists(c.levels));
        EXPECT_EQ(engine::SaveTemplate(*root).has_value(), !c.refused);
        SceneObject* copy = engine::Instantiate(*root);
        EXPECT_EQ(copy == nullptr, c.refused);
        EXPECT_EQ(log->Count(LogLevel::Error), c.refused ? 2u : 0u);
        EXPECT_EQ(log->Contains(kDepthError), c.refused);
        if (copy != nullptr) {
            EXPECT_EQ(copy->GetComponent<DataTable>()->m_Values.at(0), NestedLists(c.levels));
        }
    }
}

// Saving and copying a nested value allocate in proportion to its nodes: twice the levels,
// about twice the allocations (a save that copied each level's subtree again made it four).
TEST_F(TemplatesTest, SavingAndCopyingNestedValuesWorkInProportionToTheirSize) {
    struct Shape {
        const char* name;
        std::unique_ptr<Cell> (*make)(std::size_t);
    };
    for (const Shape& shape : {Shape{"chain", Chain}, Shape{"branches", Branches}}) {
        SCOPED_TRACE(shape.name);
        std::size_t saved[2] = {};
        std::size_t copied[2] = {};
        for (std::size_t i = 0; i < 2; ++i) {
            SceneObject* root = SceneObject::Create("Nested");
            root->AddComponent<DataTable>()->m_DataDic.TryAdd("u_Data", shape.make(40 * (i + 1)));
            g_allocations = 0;
            g_counting = true;
            const bool written = engine::SaveTemplate(*root).has_value();
            saved[i] = g_allocations.exchange(0);
            SceneObject* copy = engine::Instantiate(*root);
            copied[i] = g_allocations.exchange(0);
            g_counting = false;
            ASSERT_TRUE(written);
            ASSERT_NE(copy, nullptr);
        }
        EXPECT_LT(saved[1], saved[0] * 5 / 2) << saved[0] << " then " << saved[1];
        EXPECT_LT(copied[1], copied[0] * 5 / 2) << copied[0] << " then " << copied[1];
    }
}

}  // namespace
}  // namespace templatestest
