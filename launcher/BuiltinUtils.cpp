#include "launcher/BuiltinUtils.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <mutex>
#include <system_error>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Screen.h"

namespace {

// The clock that tests may put in place of the real one.
struct ClockSetting {
    std::mutex mutex;
    BuiltinUtils::UtcClock clock;
};

// Never destroyed, so that a call from another static object's destructor is safe.
ClockSetting& GetClockSetting() {
    static auto* setting = new ClockSetting;
    return *setting;
}

// The system clock in ticks, strictly increasing within the process: two calls in the same
// 100 ns still give two different version-file addresses.
std::int64_t RealUtcTicks() {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    const std::int64_t now =
        BuiltinUtils::dt1970 +
        std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    static std::atomic<std::int64_t> last{0};
    std::int64_t previous = last.load(std::memory_order_relaxed);
    std::int64_t next = 0;
    do {
        next = std::max(now, previous + 1);
    } while (!last.compare_exchange_weak(previous, next, std::memory_order_relaxed));
    return next;
}

// major.minor[.build[.revision]]; a missing build or revision is -1, below any present value.
std::optional<std::array<std::int64_t, 4>> ParseVersion(std::string_view text) {
    std::array<std::int64_t, 4> parts{-1, -1, -1, -1};
    std::size_t count = 0;
    while (true) {
        const std::size_t dot = text.find('.');
        const std::string_view part = text.substr(0, dot);
        if (count == parts.size() || part.empty()) return std::nullopt;
        // Digits only: no sign, no spaces.
        if (!std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return std::nullopt;
        }
        std::int32_t value = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (error != std::errc() || end != part.data() + part.size()) return std::nullopt;
        parts[count++] = value;
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    if (count < 2) return std::nullopt;
    return parts;
}

// "1234567.89" -> "1,234,567.89"; a leading '-' stays in front.
std::string GroupThousands(std::string_view fixed) {
    std::string out;
    if (!fixed.empty() && fixed.front() == '-') {
        out.push_back('-');
        fixed.remove_prefix(1);
    }
    const std::size_t point = std::min(fixed.find('.'), fixed.size());
    for (std::size_t i = 0; i < point; ++i) {
        if (i != 0 && (point - i) % 3 == 0) out.push_back(',');
        out.push_back(fixed[i]);
    }
    out.append(fixed.substr(point));
    return out;
}

}  // namespace

void BuiltinUtils::SetClock(UtcClock clock) {
    ClockSetting& setting = GetClockSetting();
    std::lock_guard lock(setting.mutex);
    setting.clock = std::move(clock);
}

std::int64_t BuiltinUtils::UtcNowTicks() {
    UtcClock clock;
    {
        ClockSetting& setting = GetClockSetting();
        std::lock_guard lock(setting.mutex);
        clock = setting.clock;
    }
    return clock ? clock() : RealUtcTicks();
}

std::string BuiltinUtils::GetUpdateUrl(const LauncherSettings& settings) {
    return GetUpdateUrl(settings, engine::Application::isDebugBuild());
}

std::string BuiltinUtils::GetUpdateUrl(const LauncherSettings& settings, bool isDebug) {
    const std::string& base = isDebug ? settings.debugVersionUrl : settings.releaseVersionUrl;
    return base + "?" + std::to_string(UtcNowTicks());
}

bool BuiltinUtils::VersionSmallerThan(std::optional<std::string_view> ver1,
                                      std::optional<std::string_view> ver2) {
    if (!ver1 || !ver2) return true;
    const auto v1 = ParseVersion(*ver1);
    const auto v2 = ParseVersion(*ver2);
    if (!v1 || !v2) return true;
    return *v1 < *v2;
}

std::string BuiltinUtils::FormatMBBytes(std::int64_t bytes) {
    return FormatNumber(static_cast<float>(bytes) / 1024.0f / 1024.0f, 2) + "MB";
}

std::string BuiltinUtils::FormatNumber(float value, int decimals) {
    // The exact value of the float, rounded (a tie goes to the even digit); to_chars ignores the
    // global locale.
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, std::clamp(decimals, 0, 9));
    return GroupThousands(std::string_view(buffer.data(), result.ptr));
}

std::int64_t BuiltinUtils::BuiltinNow() {
    return (UtcNowTicks() - dt1970) / TicksPerMillisecond;
}

bool BuiltinUtils::IsIPad() {
    const int width = engine::Screen::width();
    const int height = engine::Screen::height();
    // A zero height would divide to infinity or NaN, both of which compare false.
    if (height == 0) return false;
    return static_cast<float>(width) / static_cast<float>(height) < 1.61f;
}

bool BuiltinUtils::IsHttpAddress(std::string_view url) {
    const auto hasScheme = [url](std::string_view scheme) {
        if (url.size() <= scheme.size()) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i) {
            const char c = url[i];
            const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            if (lower != scheme[i]) return false;
        }
        return true;
    };
    return hasScheme("http://") || hasScheme("https://");
}
