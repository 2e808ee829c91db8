#pragma once
// The log form of SDK data: what a log line may show of a message, a record or a raw envelope.
//
// No log line shows a credential in readable form. The values of the credential fields (in any
// message and in any JSON record) are replaced by kMask, the packed bytes of every
// google.protobuf.Any ("@value") by their count, and a raw envelope (its Base64 text or bytes)
// by its size alone. ZenkoLogger passes every line through OfJson, so JSON text that reaches a
// line by any path is masked even when its writer forgot to.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace google::protobuf {
class Message;
}

namespace NeboZenkoSDK_Common {

class ZenkoLogFormUtil {
public:
    static constexpr std::string_view kMask = "***";
    static constexpr std::array<std::string_view, 7> kCredentialFields = {
        "session", "token", "u8token", "captcha", "clientToken", "purchaseToken", "thirdAppSecret"};

    static bool IsCredentialField(std::string_view name);

    // JSON text (or any text that holds JSON, also escaped inside a JSON string) with every
    // credential value masked and every "@value" replaced by the count of its bytes. The scan
    // looks for quoted keys followed by a colon, so text that is not valid JSON is masked too;
    // keys are compared once their escapes are undone, a value that never ends is masked to
    // the end, and the work is linear in the text. The token update's parameter in the JSON
    // init callbacks' record, and the excerpt that a JSON parse error quotes, are masked too.
    static std::string OfJson(std::string_view text);

    // The message's one-line text form ({ "name": value, ... }), masked like OfJson.
    static std::string OfMessage(const google::protobuf::Message& message);

    // A raw envelope or answer: its size only, in decimal.
    static std::string OfRaw(std::string_view raw) { return std::to_string(raw.size()); }
};

}  // namespace NeboZenkoSDK_Common
