/*
 * Takes a fresh endpoint snapshot from the library, reads both lists, and picks the first active
 * record of the wanted types. Records that cannot be read are skipped, so the choice comes only
 * from records the library returned.
 */
#include "audio/EndpointSelection.h"

#include <vector>

namespace audio {

namespace {

std::vector<EndpointRecord> ListEndpoints(HeadsetAudioLibrary& library, int list) {
    std::vector<EndpointRecord> records;
    int count = 0;
    // A failed count gives an empty list; single records that fail are dropped, so the list may be
    // shorter than count.
    if (library.GetDeviceCount(list, &count) != kAudioOk)
        return records;
    for (int i = 0; i < count; ++i) {
        EndpointRecord r;
        if (library.GetDeviceById(list, i, &r) == kAudioOk)
            records.push_back(r);
    }
    return records;
}

bool FirstActive(const std::vector<EndpointRecord>& records, uint32_t type, EndpointRecord* out) {
    for (const EndpointRecord& r : records) {
        if (r.state == kStateActive && r.type == type) {
            *out = r;
            return true;
        }
    }
    return false;
}

}  // namespace

SelectedEndpoints SelectEndpoints(HeadsetAudioLibrary& library) {
    SelectedEndpoints s;
    // A failed snapshot returns both flags false.
    if (library.CreateDeviceList() != kAudioOk)
        return s;
    const auto playback = ListEndpoints(library, kPlaybackList);
    // The type order is the priority: an active headphone endpoint is taken only when no active
    // speaker endpoint exists.
    for (uint32_t type : {kTypeSpeakers, kTypeHeadphones, kTypeDigital, kTypeLine}) {
        if (FirstActive(playback, type, &s.playback)) {
            s.hasPlayback = true;
            break;
        }
    }
    s.hasCapture = FirstActive(ListEndpoints(library, kCaptureList), kTypeMicrophone, &s.capture);
    return s;
}

}  // namespace audio
