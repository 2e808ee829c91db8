#include "foundation/RefPool.h"

#include "engine/core/Log.h"
#include "tests/foundation/RunThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

using namespace LumoFramework;
using engine::LogLevel;

// Each test uses its own record type, so that the global queues of one test do not reach another.
template <int Tag>
struct Record : IRefPool {
    Record() { ++made; }
    void Recycle() override {
        ++recycled;
        payload = 0;
    }
    int recycled = 0;
    int payload = 0;
    static inline std::atomic<int> made{0};
};

TEST(RefPool, RefusesADuplicatePutAfterCallingRecycle) {
    using R = Record<1>;
    auto record = RefPool::Get<R>();
    R* const raw = record.get();
    EXPECT_TRUE(RefPool::Put(std::move(record)));
    EXPECT_EQ(raw->recycled, 1);

    // A second handle to the object that is already queued (a caller's fault).
    EXPECT_FALSE(RefPool::Put(std::unique_ptr<IRefPool>(raw)));
    EXPECT_EQ(raw->recycled, 2);

    // Queued once: the first Get yields it, the second a new object.
    auto first = RefPool::Get<R>();
    auto second = RefPool::Get<R>();
    EXPECT_EQ(first.get(), raw);
    EXPECT_NE(second.get(), raw);
}

TEST(RefPool, PutRecyclesAndGetHandsOutTheOldestFirst) {
    using R = Record<2>;
    auto a = RefPool::Get<R>();
    auto b = RefPool::Get<R>();
    a->payload = 5;
    R* const rawA = a.get();
    R* const rawB = b.get();
    EXPECT_TRUE(RefPool::Put(std::move(a)));
    EXPECT_TRUE(RefPool::Put(std::move(b)));
    auto again = RefPool::Get<R>();
    EXPECT_EQ(again.get(), rawA);
    EXPECT_EQ(again->payload, 0);
    EXPECT_EQ(RefPool::Get<R>().get(), rawB);
    EXPECT_EQ(R::made.load(), 2);
}

TEST(RefPool, EmptyHandleIsRefused) {
    engine::ScopedLogCapture capture;
    EXPECT_FALSE(RefPool::Put(nullptr));
    EXPECT_TRUE(capture->Has(LogLevel::Error, "refType == null 无效 请检查"));
}

struct AbstractRecord : IRefPool {
    virtual void Extra() = 0;
};
struct NotARecord {};

TEST(RefPool, TypesThatCannotBePooledAreLoggedAndYieldNone) {
    struct Case {
        const char* name;
        RefType type;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"no type", RefType(), "refType == null 无效 请检查"},
        {"abstract class", RefType::Of<AbstractRecord>(), "引用类型不是非抽象类类型"},
        {"not a class", RefType::Of<int>(), "引用类型不是非抽象类类型"},
        {"not a record", RefType::Of<NotARecord>(),
         "引用类型'(anonymous namespace)::NotARecord'无效。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t typesBefore = RefPool::Count();
        engine::ScopedLogCapture capture;
        EXPECT_EQ(RefPool::Get(c.type), nullptr);
        EXPECT_TRUE(capture->Has(LogLevel::Error, c.error));
        RefPool::Add(c.type, 2);
        EXPECT_EQ(RefPool::Count(), typesBefore);
    }
}

TEST(RefPool, AddRemoveAndRemoveAllChangeOnlyTheirType) {
    using R = Record<3>;
    RefPool::Add<R>(3);
    EXPECT_EQ(R::made.load(), 3);
    RefPool::Add<R>(0);
    RefPool::Add<R>(-2);
    EXPECT_EQ(R::made.load(), 3);

    RefPool::Remove<R>(10);  // more than are queued: the queue ends empty
    auto fresh = RefPool::Get<R>();
    EXPECT_EQ(R::made.load(), 4);

    RefPool::Put(std::move(fresh));
    RefPool::RemoveAll<R>();
    (void)RefPool::Get<R>();
    EXPECT_EQ(R::made.load(), 5);

    RefPool::Add<R>(2);
    RefPool::Remove<R>(1);  // drops the oldest of the two
    (void)RefPool::Get<R>();
    (void)RefPool::Get<R>();
    EXPECT_EQ(R::made.load(), 8);
}

TEST(RefPool, RemoveOfAnUnknownTypeCreatesNoQueue) {
    using R = Record<4>;
    const int32_t typesBefore = RefPool::Count();
    RefPool::Remove<R>(10);
    RefPool::RemoveAll<R>();
    EXPECT_EQ(RefPool::Count(), typesBefore);
    (void)RefPool::Get<R>();
    EXPECT_EQ(RefPool::Count(), typesBefore + 1);
}

TEST(RefPool, ClearAllForgetsEveryType) {
    RefPool::Add<Record<5>>(1);
    RefPool::Add<Record<6>>(1);
    EXPECT_GE(RefPool::Count(), 2);
    RefPool::ClearAll();
    EXPECT_EQ(RefPool::Count(), 0);
    (void)RefPool::Get<Record<5>>();
    EXPECT_EQ(Record<5>::made.load(), 2);  // the queued one went with the type
}

// A record keeps its type's queue and whether it sits in it; neither travels with a copy, and a
// queue forgotten by ClearAll is taken up again by a record that was out at the time.
TEST(RefPool, ACopyIsARecordOfItsOwnAndARecordOutDuringClearAllFindsItsQueueAgain) {
    using R = Record<8>;
    auto original = RefPool::Get<R>();
    R* const raw = original.get();
    auto copy = std::make_unique<R>(*original);
    EXPECT_TRUE(RefPool::Put(std::move(original)));
    auto copyOfQueued = std::make_unique<R>(*raw);
    EXPECT_TRUE(RefPool::Put(std::move(copy)));
    EXPECT_TRUE(RefPool::Put(std::move(copyOfQueued)));
    EXPECT_EQ(RefPool::Get<R>().get(), raw);  // the oldest first, as always

    auto out = RefPool::Get<R>();
    RefPool::ClearAll();
    EXPECT_EQ(RefPool::Count(), 0);
    R* const outRaw = out.get();
    EXPECT_TRUE(RefPool::Put(std::move(out)));
    EXPECT_EQ(RefPool::Count(), 1);
    EXPECT_EQ(RefPool::Get<R>().get(), outRaw);
}

TEST(RefPool, FourThreadsShareQueuesSafely) {
    using R = Record<7>;
    constexpr int kThreads = 4;
    constexpr int kRounds = 5000;
    std::atomic<int> faults{0};
    RunOnThreads(kThreads, [&faults](int mark) {
        for (int round = 0; round < kRounds; ++round) {
            auto record = RefPool::Get<R>();
            if (record->payload != 0) ++faults;  // handed out without being recycled
            record->payload = mark;
            if (!RefPool::Put(std::move(record))) ++faults;
        }
    });
    EXPECT_EQ(faults.load(), 0);
    EXPECT_LE(R::made.load(), kThreads);
}

// Adding and removing reach the same queue from other threads while gets and puts run.
TEST(RefPool, RemoveAndClearFromOtherThreadsWhileGetsAndPutsRun) {
    using R = Record<8>;
    constexpr int kRounds = 3000;
    std::atomic<int> faults{0};
    RunOnThreads(4, [&faults](int mark) {
        for (int round = 0; round < kRounds; ++round) {
            if (mark == 1) {
                RefPool::Add<R>(2);
                RefPool::Remove<R>(1);
            } else if (mark == 2) {
                if (round % 100 == 0) RefPool::ClearAll();
                RefPool::RemoveAll<R>();
            } else {
                auto record = RefPool::Get<R>();
                if (record->payload != 0) ++faults;
                record->payload = mark;
                if (!RefPool::Put(std::move(record))) ++faults;
            }
        }
    });
    EXPECT_EQ(faults.load(), 0);
    RefPool::RemoveAll<R>();
    EXPECT_EQ(RefPool::Get<R>()->payload, 0);
}

}  // namespace
