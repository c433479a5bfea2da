// How a report read during a command exchange relates to the command. An
// answer repeats the command's id (byte 3), its length (byte 4) and address
// (bytes 5-6); a device that leaves length and address zero in its answers
// is matched on the id alone.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hid {

enum class AnswerKind {
    Answer,        // the answer of this command
    NoLink,        // wireless: the receiver says the device does not answer (id 0xAA)
    Short,         // this command's answer, but shorter than a report
    Unrelated,     // another report id, another command id, or too short to tell
    OtherCommand,  // same id, other length or address: an earlier command's late answer
};

// `command` is the 64-byte command report, `report` what was read.
AnswerKind ClassifyAnswer(const uint8_t* command, const uint8_t* report, size_t length,
                          bool wireless);

}  // namespace hid
