#pragma once
// Runs `work(mark)` on `count` threads at once (marks 1 to count) and waits for all of them.

#include <thread>
#include <vector>

template <class Work>
void RunOnThreads(int count, const Work& work) {
    std::vector<std::thread> threads;
    for (int mark = 1; mark <= count; ++mark) threads.emplace_back([mark, &work] { work(mark); });
    for (auto& thread : threads) thread.join();
}
