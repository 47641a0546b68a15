/*
 * Declares the interface through which the SIP engine drives media: port setup, starting and
 * stopping the library, channels, DTMF, volumes, duplex options and mute. An implementation
 * overrides the pure operations. Slots 6, 7, 14, 17 and 19 have default bodies that act on
 * nothing, so an implementation need not define them. Volume setters in RTPVoiceEngine return 1
 * rather than the 0 success code.
 */
#pragma once
// The voice engine the SIP engine drives. Operations keep their slot order; the reserved slots
// do nothing and return 1. Results: 0 success, -1 failure unless an operation says otherwise.

namespace orvane::media {

class AbstractVoiceEngine {
  public:
    virtual int SetPorts(int sip_port, int first_port, int range_port) = 0;  // 0
    virtual int Initialize() = 0;                                            // 1
    virtual int Shutdown() = 0;                                              // 2
    // port is both input and output: the implementation may replace the requested port with its
    // own. RTPVoiceEngine does so for a port below 2 or at or above its high port.
    virtual int CreateChannel(int& port) = 0;                                // 3
    // Takes a position in creation order, while DeleteChannel takes a channel key; RTPVoiceEngine
    // turns the position into the record's id and calls DeleteChannel.
    virtual int DeleteChannelAt(int index) = 0;                              // 4
    virtual int DeleteChannel(int id) = 0;                                   // 5
    virtual int Reserved6() { return 1; }                                    // 6
    virtual int Reserved7() { return 1; }                                    // 7
    virtual int SendDtmf(int id, int key, int ignored) = 0;                  // 8
    virtual int SetSpeakerVolume(int volume) = 0;                            // 9
    virtual int GetSpeakerVolume() = 0;                                      // 10
    virtual int SetMicVolume(int volume) = 0;                                // 11
    virtual int GetMicVolume() = 0;                                          // 12
    virtual int SetDuplexMode(int mode) = 0;                                 // 13
    virtual int Reserved14() { return 1; }                                   // 14
    virtual int SetDuplexOptionB(int flag) = 0;                              // 15
    virtual int SetDuplexOptionA(int flag) = 0;                              // 16
    virtual int Reserved17() { return 1; }                                   // 17
    virtual int SetMute(int ignored, int flag) = 0;                          // 18
    virtual int Reserved19() { return 1; }                                   // 19
    // Virtual so that deleting through this interface runs the implementation's destructor, which
    // in RTPVoiceEngine shuts the library down when it is open.
    virtual ~AbstractVoiceEngine() = default;                                // 20
};

}  // namespace orvane::media
