#include "sdk/schema/MessageParse.h"

#include <string>

namespace sdk::schema {

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::Message;
using google::protobuf::MessageFactory;

std::unique_ptr<Message> NewMessage(std::string_view fullName) {
    const Descriptor* type =
        DescriptorPool::generated_pool()->FindMessageTypeByName(std::string(fullName));
    if (type == nullptr) return nullptr;
    return NewMessage(*type);
}

std::unique_ptr<Message> NewMessage(const Descriptor& type) {
    // The generated factory only knows generated descriptors; ask before it is asked, so a
    // foreign descriptor is a plain "no" rather than a runtime complaint.
    if (type.file()->pool() != DescriptorPool::generated_pool()) return nullptr;
    const Message* prototype = MessageFactory::generated_factory()->GetPrototype(&type);
    if (prototype == nullptr) return nullptr;
    return std::unique_ptr<Message>(prototype->New());
}

std::unique_ptr<Message> Parse(const Descriptor& type, std::string_view bytes) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
    std::unique_ptr<Message> message = NewMessage(type);
    if (message == nullptr) return nullptr;
    if (!message->ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) return nullptr;
    return message;
}

std::unique_ptr<Message> Unpack(const google::protobuf::Any& any, const Descriptor& type) {
    // The type URL names the packed type after its last '/'.
    const std::string& url = any.type_url();
    const std::size_t slash = url.rfind('/');
    if (slash == std::string::npos ||
        url.compare(slash + 1, std::string::npos, type.full_name()) != 0) {
        return nullptr;
    }
    return Parse(type, any.value());
}

}  // namespace sdk::schema
