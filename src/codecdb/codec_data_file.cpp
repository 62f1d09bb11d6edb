// Not built yet: loads nothing and names nothing.
#include "codecdb/codec_data_file.h"

namespace zimra {
bool CCodecDataFile::LoadCodecDataFile(MessageSink&, std::string_view) { return true; }
bool CCodecDataFile::LoadFromText(std::string, MessageSink&, std::string_view) { return true; }
// Row 0 is the "none matches" answer, so each lookup reports an unknown codec.
int CCodecDataFile::FindVideoCodecRow(std::string_view) const { return 0; }
int CCodecDataFile::FindAudioFormatRow(std::string_view) const { return 0; }
// The static row outlives the call, so the returned reference stays valid; its four columns are
// empty.
const CodecRow& CCodecDataFile::VideoRow(int) const { static const CodecRow empty; return empty; }
const CodecRow& CCodecDataFile::AudioRow(int) const { static const CodecRow empty; return empty; }
}  // namespace zimra
