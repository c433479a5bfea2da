/*
 * Sorts a report read during an exchange by tests in order. First comes the report id with at
 * least 4 bytes, then the command id in byte 3, where 0xAA from a wireless receiver means no link.
 * Next a full 64 bytes is required, then bytes 4..6 must match the command's unless all three are
 * zero.
 */
#include "hid/AnswerMatch.h"

#include "hid/DeviceIds.h"

namespace hid {

namespace {
constexpr size_t kAnswerLength = 64;
constexpr uint8_t kNoLinkId = 0xAA;
}  // namespace

AnswerKind ClassifyAnswer(const uint8_t* command, const uint8_t* report, size_t length,
                          bool wireless) {
    if (length < 4 || report[0] != kCommandReportId)
        return AnswerKind::Unrelated;
    if (report[3] != command[3])
        return wireless && report[3] == kNoLinkId ? AnswerKind::NoLink : AnswerKind::Unrelated;
    if (length < kAnswerLength)
        return AnswerKind::Short;
    const bool echoed = report[4] || report[5] || report[6];
    if (echoed && (report[4] != command[4] || report[5] != command[5] || report[6] != command[6]))
        return AnswerKind::OtherCommand;
    return AnswerKind::Answer;
}

}  // namespace hid
