/*
 * Decodes an audio file with FFmpeg and hands it to a sink as interleaved signed 16-bit samples at
 * the requested rate and channel count. DecodeToPcm builds a Converter, whose Open sets up the
 * container, picks the best audio stream and its decoder, and makes a resampler from the decoder's
 * layout, sample format and rate to S16 at the target. Run must follow a successful Open. It reads
 * packets, sends those of the chosen stream to the decoder, and passes each decoded frame through
 * Convert, which resamples into buffer_ and calls the sink. It then flushes the decoder and the
 * resampler. The first failure stops everything and leaves its text in error.
 */
#include "tools/ringtone-convert/audio_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <memory>
#include <vector>

namespace orvane::tools {
namespace {

// Deleters let each FFmpeg object be released by its own free call on every early return; each
// free call gets a local copy of the pointer.
struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct ResamplerFreer {
    void operator()(SwrContext* c) const { swr_free(&c); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

// Turns a negative FFmpeg return code into readable text for error messages.
std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

class Converter {
  public:
    // sink_ is held by reference, so the caller's function must outlive the converter, as it does
    // in DecodeToPcm.
    Converter(const PcmFormat& format, const std::function<bool(std::span<const int16_t>)>& sink)
        : format_(format), sink_(sink) {}

    bool Open(const std::filesystem::path& input, std::string& error) {
        AVFormatContext* raw = nullptr;
        int rc = avformat_open_input(&raw, input.c_str(), nullptr, nullptr);
        if (rc < 0) {
            error = "cannot open " + input.string() + ": " + AvError(rc);
            return false;
        }
        // From here container_ owns the context, so later failures still close it.
        container_.reset(raw);
        if ((rc = avformat_find_stream_info(raw, nullptr)) < 0) {
            error = "no stream information: " + AvError(rc);
            return false;
        }
        const AVCodec* codec = nullptr;
        // Returns a negative index when the file has no audio stream or no decoder for it.
        stream_ = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream_ < 0 || codec == nullptr) {
            error = "no audio stream that can be decoded";
            return false;
        }
        decoder_.reset(avcodec_alloc_context3(codec));
        if (!decoder_ ||
            avcodec_parameters_to_context(decoder_.get(), raw->streams[stream_]->codecpar) < 0 ||
            (rc = avcodec_open2(decoder_.get(), codec, nullptr)) < 0) {
            error = "cannot open the decoder";
            return false;
        }
        AVChannelLayout out_layout;
        // The output layout is the default for the requested count, for example mono for 1.
        av_channel_layout_default(&out_layout, format_.channels);
        // When the file gives only a channel count, the decoder gets the default layout for that
        // count, so the resampler has a defined layout.
        if (decoder_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
            av_channel_layout_default(&decoder_->ch_layout, decoder_->ch_layout.nb_channels);
        }
        SwrContext* swr = nullptr;
        rc = swr_alloc_set_opts2(&swr, &out_layout, AV_SAMPLE_FMT_S16, format_.sampleRateHz,
                                 &decoder_->ch_layout, decoder_->sample_fmt, decoder_->sample_rate,
                                 0, nullptr);
        // out_layout is only needed for the call and is released right after.
        av_channel_layout_uninit(&out_layout);
        // Owned before rc is checked, so a failed setup still frees it.
        resampler_.reset(swr);
        if (rc < 0 || swr_init(swr) < 0) {
            error = "cannot set up the resampler";
            return false;
        }
        return true;
    }

    bool Run(std::string& error) {
        // One packet and one frame are reused for the whole file.
        std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
        std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
        if (!packet || !frame) {
            error = "out of memory";
            return false;
        }
        // A negative return ends the loop, whether at end of file or on a read error.
        while (av_read_frame(container_.get(), packet.get()) >= 0) {
            const bool ours = packet->stream_index == stream_;
            // A damaged packet is skipped: the rest of the tone still plays.
            if (ours && avcodec_send_packet(decoder_.get(), packet.get()) >= 0 &&
                !Drain(frame.get(), error)) {
                av_packet_unref(packet.get());
                return false;
            }
            av_packet_unref(packet.get());
        }
        // A null packet puts the decoder into flush mode, so the Drain below gets its last frames.
        avcodec_send_packet(decoder_.get(), nullptr);
        if (!Drain(frame.get(), error)) {
            return false;
        }
        // Convert with no input flushes the samples the resampler still holds back.
        return Convert(nullptr, 0, error);  // what the resampler still holds
    }

  private:
    bool Drain(AVFrame* frame, std::string& error) {
        // The loop ends when the decoder needs more input or, after flushing, has no frames left.
        while (avcodec_receive_frame(decoder_.get(), frame) >= 0) {
            const bool ok = Convert(const_cast<const uint8_t**>(frame->extended_data),
                                    frame->nb_samples, error);
            av_frame_unref(frame);
            if (!ok) {
                return false;
            }
        }
        return true;
    }

    bool Convert(const uint8_t** data, int samples, std::string& error) {
        // An upper bound on output for this input plus what is held back. For example, 1024
        // samples at 44100 Hz to 8000 Hz gives about 186 plus the held part.
        const int room = swr_get_out_samples(resampler_.get(), samples);
        if (room < 0) {
            error = "resampler failed";
            return false;
        }
        // Nothing to produce yet, which also happens on a flush with nothing held.
        if (room == 0) {
            return true;
        }
        // room frames times the channel count, interleaved; 186 frames of stereo need 372 values.
        buffer_.resize(static_cast<size_t>(room) * static_cast<size_t>(format_.channels));
        uint8_t* out = reinterpret_cast<uint8_t*>(buffer_.data());
        // S16 is packed, so one output plane holds all channels.
        const int made = swr_convert(resampler_.get(), &out, room, data, samples);
        if (made < 0) {
            error = "resampler failed";
            return false;
        }
        // Only the made frames times the channel count go to the sink; a sink that returns false
        // stops the run.
        if (made > 0 && !sink_(std::span<const int16_t>(
                            buffer_.data(),
                            static_cast<size_t>(made) * static_cast<size_t>(format_.channels)))) {
            error = "cannot write the output";
            return false;
        }
        return true;
    }

    const PcmFormat format_;
    const std::function<bool(std::span<const int16_t>)>& sink_;
    std::unique_ptr<AVFormatContext, FormatCloser> container_;
    std::unique_ptr<AVCodecContext, CodecFreer> decoder_;
    std::unique_ptr<SwrContext, ResamplerFreer> resampler_;
    int stream_ = -1;
    // Reused across calls, so its memory is kept between frames.
    std::vector<int16_t> buffer_;
};

}  // namespace

bool DecodeToPcm(const std::filesystem::path& input, const PcmFormat& format,
                 const std::function<bool(std::span<const int16_t>)>& sink, std::string& error) {
    // Silences FFmpeg's logging for the whole process; failures are reported only through error.
    av_log_set_level(AV_LOG_QUIET);
    Converter converter(format, sink);
    // Run starts only after Open succeeds, and error keeps the first failure's text.
    return converter.Open(input, error) && converter.Run(error);
}

}  // namespace orvane::tools
