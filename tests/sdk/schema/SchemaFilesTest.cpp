// Every schema file is compiled in and registered, with its messages, enumerations and imports.
// This file names no generated class on purpose: the messages must be found by name alone.

#include <string>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include "sdk/schema/MessageParse.h"

namespace sdk::schema {
namespace {

using google::protobuf::DescriptorPool;
using google::protobuf::FileDescriptor;

// What one schema file must declare. The tests compare each list with the descriptors index by
// index, so a reordered declaration fails as a missing one does, and an empty list demands that
// the file has none of that kind.
struct SchemaFile {
    std::string name;
    std::vector<std::string> messages;  // top-level messages, in declaration order
    // Top-level enumerations in declaration order; one nested in a message belongs to that
    // message's descriptor and would not be counted here.
    std::vector<std::string> enums;
    std::vector<std::string> imports;  // in import order
};

// The table behind the tests below. A function-local static is built on the first call and handed
// out by reference, so the tests share one copy and the reference stays valid between them.
const std::vector<SchemaFile>& SchemaFiles() {
    // Imports are the direct ones only: RestLoginData.proto lists UserData.proto but not
    // U8Token.proto, which UserData.proto brings in. Event.proto and PlatformType.proto declare an
    // enumeration and no message.
    static const std::vector<SchemaFile> files = {
        {"DMAData.proto", {"DMAData"}, {}, {}},
        {"Event.proto", {}, {"EventCode"}, {}},
        {"NeboMessageBase.proto",
         {"BaseObj"},
         {},
         {"google/protobuf/any.proto", "NeboMessageResult.proto"}},
        {"NeboMessageResult.proto", {"Result"}, {}, {"google/protobuf/any.proto"}},
        {"PlatformType.proto", {}, {"PlatformType"}, {}},
        {"ProductDetail.proto", {"ProductDetail"}, {}, {}},
        {"ReqAdData.proto", {"ReqAdData"}, {}, {}},
        {"ReqAdmobData.proto", {"ReqAdmobData"}, {"ADMobileAdType"}, {}},
        {"ReqBindData.proto", {"ReqBindData"}, {}, {"PlatformType.proto"}},
        {"ReqBindPhoneData.proto", {"ReqBindPhoneData"}, {}, {}},
        {"ReqCmpData.proto", {"ReqCmpData", "UmpDebugSetting"}, {}, {}},
        {"ReqCustomerData.proto", {"ReqCustomerData"}, {"PushPlatform"}, {}},
        {"ReqH5Data.proto", {"ReqH5Data"}, {}, {}},
        {"ReqH5GameData.proto", {"ReqH5GameData"}, {}, {}},
        {"ReqLoginData.proto", {"ReqLoginData"}, {}, {"PlatformType.proto"}},
        {"ReqLogoutData.proto", {"ReqLogoutData"}, {"LogoutType"}, {"PlatformType.proto"}},
        {"ReqPayData.proto", {"ReqPayData"}, {"PayType"}, {"PlatformType.proto"}},
        {"ReqPermissionData.proto", {"ReqPermissionData"}, {}, {}},
        {"ReqQueryProductDetails.proto", {"ReqQueryProductDetails"}, {}, {"ReqPayData.proto"}},
        {"ReqQuestionnaire.proto", {"ReqQuestionnaire"}, {}, {}},
        {"ReqReportData.proto", {"ReqReportData", "ReqHandleThinkingProperties"}, {}, {}},
        {"ReqReportOldData.proto", {"ReqReportOldData"}, {}, {}},
        {"ReqReportThinkingOldData.proto", {"ReqReportThinkingOldData"}, {}, {}},
        {"ReqRestConfigData.proto", {"ReqRestConfigData"}, {}, {}},
        {"ReqSDKConfigData.proto", {"ReqSDKConfigData"}, {}, {}},
        {"ReqSchemeUrlData.proto", {"ReqSchemeUrlData"}, {}, {}},
        {"ReqServiceLink.proto", {"ReqServiceLink"}, {}, {}},
        {"ReqShareData.proto", {"ReqShareData"}, {}, {}},
        {"ReqShowPrivacyData.proto", {"ReqShowPrivacyData"}, {}, {}},
        {"ReqShowProtocolData.proto", {"ReqShowProtocolData"}, {"ProtocolType"}, {}},
        {"ReqShowRegulatoryData.proto", {"ReqShowRegulatoryData"}, {"RegulatoryType"}, {}},
        {"ReqTaInit.proto", {"ReqTaInit"}, {}, {}},
        {"ReqTapLanguageData.proto", {"ReqTapLanguageData"}, {"Language"}, {}},
        {"ReqTapPublishMetaData.proto", {"ReqTapPublishMetaData"}, {}, {}},
        {"ReqTapThirdEntityData.proto", {"ReqTapThirdEntityData"}, {}, {}},
        {"ReqThirdAdjustData.proto",
         {"ReqThirdAdjustData", "AdjustThirdPartySharing", "GranularOption",
          "PartnerSharingSetting"},
         {},
         {}},
        {"ReqThirdAppsflyerData.proto", {"ReqThirdAppsflyerData"}, {}, {}},
        {"ReqThirdFacebookData.proto", {"ReqThirdFacebookData"}, {"FacebookEventName"}, {}},
        {"ReqThirdFirebaseData.proto",
         {"ReqThirdFirebaseData"},
         {"FirebaseEventName"},
         {"DMAData.proto"}},
        {"ReqThirdTiktokData.proto", {"ReqThirdTiktokData"}, {"TiktokEventName"}, {}},
        {"ReqUnionAdParamData.proto", {"ReqUnionAdParamData"}, {"AdType", "AdPlatform"}, {}},
        {"ReqUpdateDialogData.proto", {"ReqUpdateDialogData"}, {}, {}},
        {"ReqUploadImageData.proto", {"ReqUploadImageData"}, {}, {}},
        {"ReqWeAd.proto", {"ReqWeAd"}, {}, {}},
        {"ReqWeGameAdCallback.proto", {"ReqWeGameAdCallback"}, {}, {}},
        {"ReqWeGameInit.proto", {"ReqWeGameInit"}, {}, {}},
        {"RestAdStateInfoData.proto", {"RestAdStateInfoData"}, {"AdState"}, {}},
        {"RestAdmobData.proto", {"RestAdmobData"}, {"AdMobileAdState"}, {"ReqAdmobData.proto"}},
        {"RestAppsetting.proto", {"RestAppsetting"}, {}, {}},
        {"RestBindPhoneResultData.proto", {"RestBindPhoneResultData"}, {}, {"RestResponse.proto"}},
        {"RestCmpData.proto", {"RestCmpData"}, {"CmpFunType"}, {"DMAData.proto"}},
        {"RestCustomerCallBackData.proto", {"RestCustomerCallBackData"}, {"CustomerFunType"}, {}},
        {"RestCustomerData.proto", {"RestCustomerData"}, {}, {}},
        {"RestExtParamsData.proto", {"RestExtParamsData"}, {}, {}},
        {"RestGetConfigData.proto", {"RestGetConfigData"}, {}, {}},
        {"RestH5GameData.proto", {"RestH5GameData"}, {}, {}},
        {"RestHwUnbindData.proto", {"RestHwUnbindData"}, {}, {}},
        {"RestImageStatusData.proto", {"RestImageStatusData"}, {}, {}},
        {"RestLoginData.proto", {"RestLoginData"}, {}, {"UserData.proto"}},
        {"RestPermissionData.proto", {"RestPermissionData"}, {}, {}},
        {"RestPrivacyAgreedData.proto", {"RestPrivacyAgreedData"}, {}, {}},
        {"RestPrivacyStatusData.proto", {"RestPrivacyStatusData"}, {"PrivacyStatus"}, {}},
        {"RestPushCallBackData.proto", {"RestPushCallBackData"}, {"PushFunType"}, {}},
        {"RestPushData.proto", {"RestPushData"}, {}, {}},
        {"RestPushStateData.proto", {"RestPushStateData"}, {"NotifiState"}, {}},
        {"RestQueryProductDetails.proto",
         {"RestQueryProductDetails"},
         {"QueryStatus"},
         {"ProductDetail.proto"}},
        {"RestReportData.proto", {"RestHandleThinkingProperties"}, {}, {}},
        {"RestReportThinkingOldData.proto", {"RestReportThinkingOldData"}, {}, {}},
        {"RestResponse.proto", {"RestResponse"}, {}, {}},
        {"RestSDKConfigData.proto", {"RestSDKConfigData"}, {"Environment"}, {}},
        {"RestSDKPropertiesData.proto", {"RestSDKPropertiesData"}, {}, {}},
        {"RestSDKStateData.proto", {"RestSDKStateData"}, {}, {}},
        {"RestSendCaptchaData.proto", {"RestSendCaptchaData"}, {}, {"RestResponse.proto"}},
        {"RestShareCallBackData.proto", {"RestShareCallBackData"}, {"ShareRestType"}, {}},
        {"RestShareData.proto", {"RestShareData"}, {}, {}},
        {"RestTapSetAchievementData.proto", {"RestTapSetAchievementData"}, {}, {}},
        {"RestTapUpdateGameData.proto", {"RestTapUpdateGameData"}, {}, {}},
        {"RestThirdAdjustCallBackData.proto",
         {"RestThirdAdjustCallBackData", "AdjustEvent", "AdjustSession", "AdjustAttribution"},
         {"AdFunType"},
         {}},
        {"RestThirdAdjustData.proto",
         {"RestThirdAdjustData"},
         {},
         {"RestThirdAdjustCallBackData.proto"}},
        {"RestThirdAppsflyerData.proto", {"RestThirdAppsflyerData"}, {}, {}},
        {"RestU8ResultData.proto", {"RestU8ResultData"}, {}, {}},
        {"RestUpdateTokenData.proto", {"RestUpdateTokenData"}, {}, {}},
        {"RestUploadImageData.proto", {"RestUploadImageData"}, {}, {}},
        {"RestUserStateData.proto", {"RestUserStateData"}, {}, {}},
        {"U8Token.proto", {"U8Token"}, {}, {}},
        {"UserData.proto", {"UserData"}, {}, {"U8Token.proto"}},
    };
    return files;
}

// The other tests loop over the table, and those without a total would pass just as well with a
// row lost, so its length is pinned here. Adding or dropping a schema file means changing its row,
// this number and, if it declares messages, the total further down.
TEST(SchemaFiles, AllEightySixAreListed) {
    EXPECT_EQ(SchemaFiles().size(), 86u);
}

// Finds each file by name in the generated pool and walks its messages, enumerations and imports
// beside the row. A failed ASSERT leaves the whole test, so the rows after it go unchecked; a
// failed EXPECT lets the walk go on.
TEST(SchemaFiles, EachFileHasItsMessagesEnumerationsAndImports) {
    for (const SchemaFile& expected : SchemaFiles()) {
        SCOPED_TRACE(expected.name);
        // The generated pool knows the files whose generated code is linked into the program. A
        // file left out of the build gives null here and not a compile error, since the test
        // refers to it by a string.
        const FileDescriptor* file =
            DescriptorPool::generated_pool()->FindFileByName(expected.name);
        ASSERT_NE(file, nullptr);
        // Without a package a full name is the bare name, which is why the table's entries can be
        // compared with full_name() and looked up as they stand.
        EXPECT_EQ(file->package(), "");
        EXPECT_EQ(file->syntax(), FileDescriptor::SYNTAX_PROTO3);
        // The counts must agree before the loop, as the row's vector is indexed over the
        // descriptor's range; a longer descriptor would read past its end. The cast brings size()
        // to the int the descriptor API counts in.
        ASSERT_EQ(file->message_type_count(), static_cast<int>(expected.messages.size()));
        for (int i = 0; i < file->message_type_count(); ++i) {
            EXPECT_EQ(file->message_type(i)->full_name(), expected.messages[i]);
        }
        ASSERT_EQ(file->enum_type_count(), static_cast<int>(expected.enums.size()));
        for (int i = 0; i < file->enum_type_count(); ++i) {
            EXPECT_EQ(file->enum_type(i)->full_name(), expected.enums[i]);
        }
        // dependency() follows the order of the import lines, so NeboMessageBase.proto must give
        // google/protobuf/any.proto at 0 and NeboMessageResult.proto at 1.
        ASSERT_EQ(file->dependency_count(), static_cast<int>(expected.imports.size()));
        for (int i = 0; i < file->dependency_count(); ++i) {
            EXPECT_EQ(file->dependency(i)->name(), expected.imports[i]);
        }
    }
}

TEST(SchemaFiles, EveryMessageIsFoundAndBuiltByItsName) {
    int count = 0;
    for (const SchemaFile& file : SchemaFiles()) {
        for (const std::string& name : file.messages) {
            SCOPED_TRACE(name);
            const auto* type = DescriptorPool::generated_pool()->FindMessageTypeByName(name);
            ASSERT_NE(type, nullptr);
            // Ties the message to its row's file: names are unique across the pool, so one moved
            // to another file would still be found by the lookup above.
            EXPECT_EQ(type->file()->name(), file.name);
            const auto message = NewMessage(name);
            ASSERT_NE(message, nullptr);
            // A pool holds one descriptor per type, so equal pointers mean the same type and no
            // field-by-field comparison is needed.
            EXPECT_EQ(message->GetDescriptor(), type);
            ++count;
        }
    }
    // 84 of the 86 files declare at least one message; ReqCmpData.proto and ReqReportData.proto
    // add 1 more each, ReqThirdAdjustData.proto and RestThirdAdjustCallBackData.proto 3 more each:
    // 84 + 2 + 6 = 92. The total also shows that the inner loop ran at all.
    EXPECT_EQ(count, 92);
}

// The options decide where the Java and C# generators put their classes. A changed value moves
// those classes to another package or namespace, which the C++ code would not notice by itself.
TEST(SchemaFiles, FileOptionsNameTheNativePackages) {
    for (const SchemaFile& expected : SchemaFiles()) {
        SCOPED_TRACE(expected.name);
        const FileDescriptor* file =
            DescriptorPool::generated_pool()->FindFileByName(expected.name);
        ASSERT_NE(file, nullptr);
        // Two files, the ones declaring BaseObj and Result, sit higher in the package tree; the
        // other 84 share the internal data package.
        const bool envelope =
            expected.name == "NeboMessageBase.proto" || expected.name == "NeboMessageResult.proto";
        EXPECT_EQ(file->options().java_package(),
                  envelope ? "com.zenko.sdk.nebo" : "com.zenko.sdk.nebo.internal.data");
        EXPECT_EQ(file->options().csharp_namespace(),
                  envelope ? "Com.Zenko.Sdk.Nebo" : "Com.Zenko.Sdk.Nebo.Internal.Data");
    }
}

}  // namespace
}  // namespace sdk::schema
