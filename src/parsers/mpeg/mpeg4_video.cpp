#include "parsers/mpeg/mpeg4_video.h"

#include <vector>

#include "parsers/mpeg/start_code.h"
#include "parsers/mpeg/start_code_index.h"

namespace zimra {

namespace {

constexpr unsigned kSpriteCoordinateBits = 13;
constexpr unsigned kSamplingFactorBits = 5;

// Reads the layer's fields in the order of ISO/IEC 14496-2 video_object_layer(),
// noting every marker bit that is not set.
class VolFieldReader {
public:
    VolFieldReader(BitReader& bits, VolHeader& vol) : b_(bits), v_(vol) {}

    bool Read() {
        v_.random_accessible_vol = Bits(1);
        v_.video_object_type_indication = Bits(8);
        if (Bits(1)) {  // is_object_layer_identifier
            v_.verid = Bits(4);
            v_.priority = Bits(3);
        } else {
            v_.verid = 1;
            v_.priority = 1;
        }
        v_.aspect_ratio_info = Bits(4);
        if (v_.aspect_ratio_info == 15) b_.skipBits(16);  // par_width, par_height
        if (Bits(1)) {                                    // vol_control_parameters
            Bits(2);                                      // chroma_format
            v_.low_delay = Bits(1);
            setLowDelay_ = true;
            if (Bits(1)) {  // vbv_parameters
                Bits(15);
                Marker();  // first_half_bit_rate
                Bits(15);
                Marker();  // latter_half_bit_rate
                Bits(15);
                Marker();  // first_half_vbv_buffer_size
                Bits(3);   // latter_half_vbv_buffer_size
                Bits(11);
                Marker();  // first_half_vbv_occupancy
                Bits(15);
                Marker();  // latter_half_vbv_occupancy
            }
        }
        v_.video_object_layer_shape = Bits(2);
        const int shape = v_.video_object_layer_shape;
        const bool v1 = v_.verid == 1;
        if (shape == kShapeGrayscale && !v1) Bits(4);  // video_object_layer_shape_extension
        Marker();
        v_.vop_time_increment_resolution = Bits(16);
        // A resolution of 0 is forbidden; it cannot size the increment below.
        if (v_.vop_time_increment_resolution == 0) ok_ = false;
        Marker();
        v_.fixed_vop_rate = Bits(1);
        if (v_.fixed_vop_rate) {
            uint32_t r = v_.vop_time_increment_resolution;
            unsigned n = r > 0 ? BitsFor(r - 1) : 0;
            Bits(n > 0 ? n : 1);  // fixed_vop_time_increment
        }

        if (shape == kShapeBinaryOnly) {
            if (!v1) {
                v_.scalability = Bits(1);
                if (v_.scalability) {
                    Bits(4);  // ref_layer_id
                    for (int i = 0; i < 4; ++i) Bits(kSamplingFactorBits);
                }
            }
            Bits(1);  // resync_marker_disable
            return Done();
        }

        if (shape == kShapeRectangular) {
            Marker();
            v_.width = Bits(13);
            Marker();
            v_.height = Bits(13);
            Marker();
        }
        v_.interlaced = Bits(1);
        Bits(1);  // obmc_disable
        v_.sprite_enable = Bits(v1 ? 1 : 2);
        setSprite_ = true;
        if (v_.sprite_enable == kSpriteStatic || v_.sprite_enable == kSpriteGmc) {
            if (v_.sprite_enable == kSpriteStatic) {
                for (int i = 0; i < 4; ++i) {  // sprite width, height, left, top
                    Bits(kSpriteCoordinateBits);
                    Marker();
                }
            }
            Bits(6);                                         // no_of_sprite_warping_points
            Bits(2);                                         // sprite_warping_accuracy
            Bits(1);                                         // sprite_brightness_change
            if (v_.sprite_enable == kSpriteStatic) Bits(1);  // low_latency_sprite_enable
        }
        if (!v1 && shape != kShapeRectangular) Bits(1);  // sadct_disable
        if (Bits(1)) {                                   // not_8_bit
            Bits(4);                                     // quant_precision
            Bits(4);                                     // bits_per_pixel
        }
        if (shape == kShapeGrayscale) Bits(3);  // no_gray_quant_update, composition_method, linear_composition
        v_.quant_type = Bits(1);
        if (v_.quant_type) {
            if (Bits(1)) Matrix();  // load_intra_quant_mat
            if (Bits(1)) Matrix();  // load_nonintra_quant_mat
        }
        v_.quarter_sample = v1 ? 0 : Bits(1);
        v_.complexity_estimation_disable = Bits(1);
        // The complexity estimation header is not read; what follows it cannot be found.
        if (!v_.complexity_estimation_disable) ok_ = false;
        Bits(1);  // resync_marker_disable
        v_.data_partitioned = Bits(1);
        if (v_.data_partitioned) Bits(1);  // reversible_vlc
        if (!v1) {
            if (Bits(1)) Bits(3);  // newpred_enable: requested_upstream_message_type, newpred_segment_type
            Bits(1);               // reduced_resolution_vop_enable
        }
        v_.scalability = Bits(1);
        if (v_.scalability) {
            int hierarchy = Bits(1);
            Bits(4);  // ref_layer_id
            Bits(1);  // ref_layer_sampling_direc
            for (int i = 0; i < 4; ++i) Bits(kSamplingFactorBits);
            Bits(1);  // enhancement_type
            if (shape == kShapeBinary && hierarchy == 0) {
                Bits(2);  // use_ref_shape, use_ref_texture
                for (int i = 0; i < 4; ++i) Bits(kSamplingFactorBits);
            }
        }
        return Done();
    }

    // Whether the fields read set low_delay, and sprite_enable with
    // quarter_sample (the other fields the scan looks at, verid among them,
    // every layer sets).
    bool SetLowDelay() const { return setLowDelay_; }
    bool SetSprite() const { return setSprite_; }

private:
    int Bits(unsigned n) { return static_cast<int>(b_.bits(n)); }
    void Marker() {
        if (!b_.flag()) ok_ = false;
    }
    // Up to 64 8-bit values; a zero value ends the matrix.
    void Matrix() {
        for (int i = 0; i < kQuantMatrixValues; ++i)
            if (Bits(8) == 0) break;
    }
    bool Done() const { return ok_ && b_.ok(); }

    BitReader& b_;
    VolHeader& v_;
    bool ok_ = true;
    bool setLowDelay_ = false;
    bool setSprite_ = false;
};

// The layer headers behind the video object start codes of a scan, read only
// when the scan needs their fields. A layer header sets some fields and
// leaves the others as the headers before it left them, so each field comes
// from the last header that set it; most headers never need reading (in other
// video most start codes look like video object start codes).
class PendingLayers {
public:
    explicit PendingLayers(Bytes data) : data_(data) {}
    // A video object start code at `pos` whose layer fields come next.
    void Add(size_t pos) { pending_.push_back(pos); }
    // The fields as every header so far leaves them (those the scan reads).
    const VolHeader& Fields() {
        bool verid = false, lowDelay = false, sprite = false;
        for (auto it = pending_.rbegin(); it != pending_.rend() && !(verid && lowDelay && sprite); ++it) {
            BitReader bits(data_.subspan(*it));
            bits.skipBits(kLayerFieldsStart);
            VolHeader layer;
            VolFieldReader reader(bits, layer);
            (void)reader.Read();
            if (!verid) {
                vol_.verid = layer.verid;
                verid = true;
            }
            if (!lowDelay && reader.SetLowDelay()) {
                vol_.low_delay = layer.low_delay;
                lowDelay = true;
            }
            if (!sprite && reader.SetSprite()) {
                vol_.sprite_enable = layer.sprite_enable;
                vol_.quarter_sample = layer.quarter_sample;
                sprite = true;
            }
        }
        pending_.clear();
        return vol_;
    }

    // The fields start after the video object and layer start codes.
    static constexpr size_t kLayerFieldsStart = 64;

private:
    Bytes data_;
    std::vector<size_t> pending_;  // start code positions, in order
    VolHeader vol_;                // the fields before the pending headers
};

}  // namespace

unsigned BitsFor(uint32_t value) {
    unsigned n = 0;
    while (value != 0) {
        ++n;
        value >>= 1;
    }
    return n;
}

bool IsKnownVerid(int verid) {
    // Versions 1 and 2 of ISO/IEC 14496-2, and 4 and 5 of its later
    // amendments (libavcodec writes 5 for its advanced simple streams); the
    // other values are reserved.
    return verid == 1 || verid == 2 || verid == 4 || verid == 5;
}

bool ParseVol(BitReader& bits, VolHeader& vol) {
    uint32_t code = bits.bits(32);
    if (!bits.ok()) return false;
    if (code < kVideoObjectFirst || code > kVideoObjectLast) return true;
    uint32_t layer = bits.bits(32);
    bool layerOk = bits.ok() && layer >= kVideoObjectLayerFirst && layer <= kVideoObjectLayerLast;
    bool fieldsOk = VolFieldReader(bits, vol).Read();
    return layerOk && fieldsOk;
}

void ScanMpeg4(Bytes data, Mpeg4Flags& flags) {
    StartCodeIndex codes(data);
    ScanMpeg4(codes, flags);
}

// Each start code is judged as ParseVol would judge it with one layer record
// kept through the whole scan; the layer fields are read only when a good
// start code needs them.
void ScanMpeg4(StartCodeIndex& codes, Mpeg4Flags& flags) {
    const Bytes data = codes.data();
    flags = Mpeg4Flags{};
    PendingLayers layers(data);
    int good = 0, bad = 0;
    for (size_t pos = codes.Find(0); pos != kNoStartCode && data.size() - pos > kVolScanMargin;
         pos = codes.Find(pos + 1)) {
        BitReader bits(data.subspan(pos));
        const uint32_t code = bits.bits(32);
        bool parsed = bits.ok();
        if (parsed && code >= kVideoObjectFirst && code <= kVideoObjectLast) {
            layers.Add(pos);
            const uint32_t layer = bits.bits(32);
            VolHeader fields;
            parsed = bits.ok() && layer >= kVideoObjectLayerFirst && layer <= kVideoObjectLayerLast &&
                     VolFieldReader(bits, fields).Read();
        }
        const VolHeader* vol = parsed ? &layers.Fields() : nullptr;
        if (vol && vol->sprite_enable != kSpriteReserved && IsKnownVerid(vol->verid)) {
            flags.bPresent = 1;
            flags.bQpel = vol->quarter_sample ? 1 : 0;
            flags.bGmc = vol->sprite_enable == kSpriteGmc ? 1 : 0;
            flags.bBvop = vol->low_delay == 0 ? 1 : 0;
            ++good;
        } else {
            flags.bPresent = 0;
            ++bad;
        }
    }
    // A stream that is not MPEG-4 visual leaves nothing behind.
    if (good > 8 * bad + 1) flags.bPresent = 1;
    else flags = Mpeg4Flags{};
}

}  // namespace zimra
