// The reference data file: KanjiVG's stroke centre lines converted at build
// time (tools/strokedata/make_strokedata.py writes it; the layout is described
// there). Read whole in one go and checked before anything is believed.
#pragma once

#include "StrokeCheck.h"

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace tw::strokecheck {

// Decodes a whole data file; false with *reason set when it is damaged.
bool ParseStrokeData(const QByteArray &bytes, std::vector<std::pair<QString, Reference>> *out, QString *reason);

// The file read by the checker when none is named: next to the program in the
// build tree, else where the package installs it.
QString DefaultStrokeDataPath(const QString &programDir, const QString &buildPath, const QString &fromProgram);

} // namespace tw::strokecheck
