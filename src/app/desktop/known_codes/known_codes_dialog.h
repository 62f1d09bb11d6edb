// The two tables of the Tables menu: every video FourCC and every audio
// format tag the codec data file knows, in the table dialog.
#pragma once

#include "app/desktop/table_dialog/table_model.h"

class QWidget;

namespace zimra {

class CCodecDataFile;
struct KnownCodesTable;

// The table dialog's contents for a known-codes table: its rows point into
// the codec data file.
TableSpec KnownCodesSpec(const KnownCodesTable& table);

// Shows the table of command kVideoCodesCommand or kAudioCodesCommand.
void ShowKnownCodes(int command, const CCodecDataFile& codecs, QWidget* owner);

}  // namespace zimra
