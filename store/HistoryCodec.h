// Stored records: one record of a history as bytes, and back. Stored data is
// input like any file: the decoder checks every length and value.
#pragma once

#include "board/PWRec.h"

#include <QByteArray>
#include <QString>

// The most points a stored record may hold. A teacher's stroke never comes
// near it (at two hundred points a second it is over eight minutes of one
// unbroken line); a record beyond it is refused as damaged, so that one
// stored record can never cost minutes of replay and gigabytes of memory.
constexpr quint32 MaxRecordPoints = 100'000;

QByteArray EncodeRecord(const TPWRec &rec);
// False, with the reason in why, for bytes that are not a record this
// program wrote; rec is then unchanged.
bool DecodeRecord(const QByteArray &bytes, TPWRec &rec, QString *why = nullptr);
