// Feeds arbitrary bytes, in pieces whose sizes come from the input, to the
// capture helper's record reader in both directions and decodes every
// record it delivers. The reader must hold at most one record, never read
// past a payload and keep its framing verdict.
#include "audio_light/AudioRecordProtocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace audiorecord;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte chooses the piece size.
    const size_t piece = size_t(data[0] % 64) + 1;
    ++data;
    --size;
    uint64_t sink = 0;
    for (Direction direction : {Direction::ToHelper, Direction::FromHelper}) {
        RecordReader reader(direction);
        bool failed = false;
        for (size_t at = 0; at < size; at += piece) {
            const size_t n = at + piece <= size ? piece : size - at;
            const bool ok = reader.Feed(data + at, n);
            if (failed && ok)
                std::abort();  // a broken stream stays broken
            failed = !ok;
            while (auto record = reader.Next()) {
                if (record->payload.size() > kMaxPayloadBytes ||
                    !IsKnownKind(direction, record->kind))
                    std::abort();
                if (auto c = DecodeControl(*record))
                    sink += c->command;
                if (auto s = DecodeStyleColour(*record))
                    sink += uint32_t(s->red);
                if (auto f = DecodeLevelFrame(*record))
                    sink += uint32_t((*f)[499]);
                if (auto p = DecodePeaks(*record))
                    sink += uint32_t((*p)[5]);
            }
        }
        reader.Finish();
        while (reader.Next())
            ++sink;
    }
    return sink == 0xFFFFFFFFFFFFFFFFull ? 1 : 0;
}
