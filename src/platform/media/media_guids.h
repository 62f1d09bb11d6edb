// The GUIDs of the media framework: major types, subtypes, filter categories
// and the class identifiers of the filters the system looks for by name.
#pragma once

#include "parsers/codecdb/guid.h"

namespace zimra::media {

// Major types (Video and Audio are the FourCC subtypes "vids" and "auds").
inline constexpr Guid kMajorVideo = kMediaTypeVideo;
inline constexpr Guid kMajorAudio = kMediaTypeAudio;
inline constexpr Guid kMajorStream = GuidConstant("{E436EB83-524F-11CE-9F53-0020AF0BA770}");
inline constexpr Guid kMajorMpeg2Pes = GuidConstant("{E06D8020-DB46-11CF-B4D1-00805F6CBBEA}");

// Container and elementary source types.
inline constexpr Guid kSubtypeAvi = GuidConstant("{E436EB88-524F-11CE-9F53-0020AF0BA770}");
inline constexpr Guid kSubtypeWave = GuidConstant("{E436EB8B-524F-11CE-9F53-0020AF0BA770}");
inline constexpr Guid kSubtypeMpeg1System = GuidConstant("{E436EB84-524F-11CE-9F53-0020AF0BA770}");
inline constexpr Guid kSubtypeMpeg1Video = GuidConstant("{E436EB86-524F-11CE-9F53-0020AF0BA770}");
inline constexpr Guid kSubtypeMpeg1Audio = GuidConstant("{E436EB87-524F-11CE-9F53-0020AF0BA770}");
inline constexpr Guid kSubtypeMpeg2Program = GuidConstant("{E06D8022-DB46-11CF-B4D1-00805F6CBBEA}");
inline constexpr Guid kSubtypeMpeg2Transport = GuidConstant("{E06D8023-DB46-11CF-B4D1-00805F6CBBEA}");

// Compressed stream types.
inline constexpr Guid kSubtypeMpeg1Payload = GuidConstant("{E436EB81-524F-11CE-9F53-0020AF0BA770}");
inline constexpr Guid kSubtypeMpeg2Video = GuidConstant("{E06D8026-DB46-11CF-B4D1-00805F6CBBEA}");
inline constexpr Guid kSubtypeDolbyAc3 = GuidConstant("{E06D802C-DB46-11CF-B4D1-00805F6CBBEA}");
inline constexpr Guid kSubtypeDts = GuidConstant("{E06D8033-DB46-11CF-B4D1-00805F6CBBEA}");
inline constexpr Guid kSubtypeDvdLpcm = GuidConstant("{E06D8032-DB46-11CF-B4D1-00805F6CBBEA}");

// Uncompressed types.
inline constexpr Guid kSubtypePcm = kMediaSubtypePcm;
inline constexpr Guid kSubtypeRgb8 = GuidConstant("{E436EB7A-524F-11CE-9F53-0020AF0BA770}");
inline constexpr Guid kSubtypeRgb565 = GuidConstant("{E436EB7B-524F-11CE-9F53-0020AF0BA770}");
inline constexpr Guid kSubtypeRgb555 = GuidConstant("{E436EB7C-524F-11CE-9F53-0020AF0BA770}");
inline constexpr Guid kSubtypeRgb24 = GuidConstant("{E436EB7D-524F-11CE-9F53-0020AF0BA770}");
inline constexpr Guid kSubtypeRgb32 = GuidConstant("{E436EB7E-524F-11CE-9F53-0020AF0BA770}");

// Filter categories whose instances the filter mapper enumerates.
inline constexpr Guid kCategoryDirectShowFilters = GuidConstant("{083863F1-70DE-11D0-BD40-00A0C911CE86}");
inline constexpr Guid kCategoryVideoCompressors = GuidConstant("{33D9A760-90C8-11D0-BD43-00A0C911CE86}");
inline constexpr Guid kCategoryAudioCompressors = GuidConstant("{33D9A761-90C8-11D0-BD43-00A0C911CE86}");

// Filters the system names.
inline constexpr Guid kClsidAviDecompressor = kClsidAviDec;
inline constexpr Guid kClsidVfwCompressorWrapper = GuidConstant("{D76E2820-1563-11CF-AC98-00AA004C0FA9}");
inline constexpr Guid kClsidAcmWrapper = GuidConstant("{6A08CF80-0E18-11CF-A24D-0020AFD79767}");
inline constexpr Guid kClsidVideoRendererDefault = GuidConstant("{6BC1CFFA-8FC1-4261-AC22-CFB4CC38DB50}");
inline constexpr Guid kClsidVideoRenderer = GuidConstant("{70E102B0-5556-11CE-97C0-00AA0055595A}");
inline constexpr Guid kClsidDSoundRender = GuidConstant("{79376820-07D0-11CF-A24D-0020AFD79767}");
inline constexpr Guid kClsidDmoWrapper = GuidConstant("{94297043-BD82-4DFD-B0DE-8177739C6D20}");

// This layer's own: the name spaces of the name-based identifiers of element
// factories and of caps without a type of their own, and the splitter of
// elementary streams.
inline constexpr Guid kNamespaceFactory = GuidConstant("{DCC61DB6-552E-5792-AEB5-8AEAEFA3827E}");
inline constexpr Guid kNamespaceCaps = GuidConstant("{5EF6A0AE-5498-59D3-9450-4CE2BE7F3CDF}");
inline constexpr Guid kClsidElementaryStreamSplitter = GuidConstant("{C362F608-FEE4-59C9-A99D-B840BA056B70}");

}  // namespace zimra::media
