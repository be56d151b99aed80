/*
 * Parses one JSON object per input line into a CharacterLine and writes one JSON result line back.
 * ParseCharacterLine checks the line's size and strict UTF-8 first. It then drives a Reader, a
 * forward-only cursor whose methods each consume one JSON construct and record the first error.
 * JudgeLine joins parsing to JudgeWhole and turns either outcome into a verdict line or an error
 * line that carries the id. LineSplitter comes before all this, cutting a byte stream into lines
 * for a sink while holding at most the limit in memory.
 */
#include "JsonLines.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tw::strokecheck {

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool validUtf8(const QByteArray &b)
{
    const auto *s = reinterpret_cast<const unsigned char *>(b.constData());
    const qsizetype n = b.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        char32_t cp;
        // Lead bytes 0xC0 and 0xC1 can only begin overlong two-byte forms, and 0xF5 and above only
        // code points past U+10FFFF, so the else branch refuses them at once.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut short by the end of the line fails here rather than reading past the
        // buffer.
        if (i + len > n)
            return false;
        for (int k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Example: E0 80 80 decodes to 0, below 0x800, so it is overlong; ED A0 80 decodes to
        // 0xD800, a surrogate.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

// Used only after validUtf8 has passed, so string() may copy raw bytes without decoding them. Each
// method skips leading whitespace where needed, consumes one construct and returns false on a
// fault.
class Reader
{
public:
    Reader(const QByteArray &line, const LineLimits &limits)
        : m_p(line.constData()), m_begin(line.constData()), m_end(line.constData() + line.size()), m_limits(limits)
    { }

    // Holds the first reason only: fail ignores later calls. A fault deep in a nested value is
    // therefore what ParseCharacterLine reports, not a caller's broader message.
    QString error;

    bool fail(const QString &why)
    {
        if (error.isEmpty())
            error = why;
        return false;
    }

    void space()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\r' || *m_p == '\n'))
            ++m_p;
    }
    // Consumes trailing whitespace, so a final "\r" or spaces after the object still count as the
    // end.
    bool atEnd()
    {
        space();
        return m_p >= m_end;
    }
    bool expect(char c)
    {
        space();
        if (m_p < m_end && *m_p == c) {
            ++m_p;
            return true;
        }
        return fail(m_p < m_end ? QStringLiteral("expected '%1' at byte %2").arg(QLatin1Char(c)).arg(m_p - m_begin)
                                : QStringLiteral("the line ends early, expected '%1'").arg(QLatin1Char(c)));
    }
    bool peek(char c)
    {
        space();
        return m_p < m_end && *m_p == c;
    }

    static int hex(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Collects raw bytes and decoded escapes into one UTF-8 buffer and converts once at the
    // closing quote. A null out only checks the string, as skip() and the unknown-key path need.
    bool string(QString *out)
    {
        if (!expect('"'))
            return false;
        QByteArray utf8;
        while (true) {
            if (m_p >= m_end)
                return fail(QStringLiteral("a string is not closed"));
            const char c = *m_p++;
            if (c == '"')
                break;
            if (static_cast<unsigned char>(c) < 0x20)
                return fail(QStringLiteral("a control character in a string"));
            if (c != '\\') {
                utf8 += c;
                continue;
            }
            if (m_p >= m_end)
                return fail(QStringLiteral("a string is not closed"));
            const char e = *m_p++;
            switch (e) {
            case '"': utf8 += '"'; break;
            case '\\': utf8 += '\\'; break;
            case '/': utf8 += '/'; break;
            case 'b': utf8 += '\b'; break;
            case 'f': utf8 += '\f'; break;
            case 'n': utf8 += '\n'; break;
            case 'r': utf8 += '\r'; break;
            case 't': utf8 += '\t'; break;
            case 'u': {
                // Reads exactly four hex digits and moves the cursor only on success.
                auto unit = [&](char32_t *u) {
                    if (m_end - m_p < 4)
                        return false;
                    char32_t v = 0;
                    for (int k = 0; k < 4; ++k) {
                        const int h = hex(m_p[k]);
                        if (h < 0)
                            return false;
                        v = (v << 4) | char32_t(h);
                    }
                    m_p += 4;
                    *u = v;
                    return true;
                };
                char32_t u;
                if (!unit(&u))
                    return fail(QStringLiteral("a bad \\u escape"));
                if (u >= 0xDC00 && u <= 0xDFFF)
                    return fail(QStringLiteral("a lone surrogate in a \\u escape"));
                if (u >= 0xD800 && u <= 0xDBFF) {
                    char32_t lo;
                    if (m_end - m_p < 6 || m_p[0] != '\\' || m_p[1] != 'u')
                        return fail(QStringLiteral("a lone surrogate in a \\u escape"));
                    m_p += 2;
                    if (!unit(&lo) || lo < 0xDC00 || lo > 0xDFFF)
                        return fail(QStringLiteral("a lone surrogate in a \\u escape"));
                    u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                }
                if (u == 0)
                    return fail(QStringLiteral("a zero character in a string"));
                utf8 += QString::fromUcs4(&u, 1).toUtf8();
                break;
            }
            default: return fail(QStringLiteral("a bad escape in a string"));
            }
        }
        if (out)
            *out = QString::fromUtf8(utf8);
        return true;
    }

    // Follows JSON number grammar: an optional minus but no plus, no leading zeros, and digits
    // required after a point and in an exponent.
    bool number(double *out)
    {
        space();
        const char *start = m_p;
        if (m_p < m_end && *m_p == '-')
            ++m_p;
        const char *digits = m_p;
        while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
            ++m_p;
        if (m_p == digits)
            return fail(QStringLiteral("expected a number at byte %1").arg(start - m_begin));
        // "0" and "0.5" pass; "01" fails.
        if (*digits == '0' && m_p - digits > 1)
            return fail(QStringLiteral("a number with a leading zero"));
        if (m_p < m_end && *m_p == '.') {
            ++m_p;
            const char *frac = m_p;
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
            if (m_p == frac)
                return fail(QStringLiteral("a number without digits after its point"));
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            const char *exp = m_p;
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
            if (m_p == exp)
                return fail(QStringLiteral("a number without digits in its exponent"));
        }
        // strtod needs a terminated string and the line is not one, so the text is copied into
        // buf; the 64-byte cap keeps it within 72 bytes.
        if (m_p - start > 64)
            return fail(QStringLiteral("a number too long"));
        char buf[72];
        std::memcpy(buf, start, size_t(m_p - start));
        buf[m_p - start] = 0;
        const double v = std::strtod(buf, nullptr);
        // Every number goes through this check, including those in an id or an unknown key, so for
        // example an id of 1e7 fails with the default limits.
        if (!std::isfinite(v) || std::fabs(v) > m_limits.maxCoordinate)
            return fail(QStringLiteral("the number %1 is out of range").arg(QString::fromLatin1(buf)));
        if (out)
            *out = v;
        return true;
    }

    bool literal(const char *word)
    {
        const size_t n = std::strlen(word);
        if (size_t(m_end - m_p) >= n && std::memcmp(m_p, word, n) == 0) {
            m_p += n;
            return true;
        }
        return fail(QStringLiteral("an unknown word at byte %1").arg(m_p - m_begin));
    }

    // Any value, checked and passed over; nesting is bounded.
    bool skip(int depth)
    {
        // rawValue starts at depth 1 and unknown keys at depth 2; each nested object or array adds
        // one.
        if (depth > m_limits.maxDepth)
            return fail(QStringLiteral("nested too deeply"));
        space();
        if (m_p >= m_end)
            return fail(QStringLiteral("the line ends where a value should be"));
        switch (*m_p) {
        case '"': return string(nullptr);
        case '{': {
            ++m_p;
            if (peek('}'))
                return expect('}');
            // With a trailing comma, as in "[1,]", the loop reads another value, which fails at
            // ']' as a bad number.
            do {
                if (!string(nullptr) || !expect(':') || !skip(depth + 1))
                    return false;
            } while (peek(',') && expect(','));
            return expect('}');
        }
        case '[': {
            ++m_p;
            if (peek(']'))
                return expect(']');
            do {
                if (!skip(depth + 1))
                    return false;
            } while (peek(',') && expect(','));
            return expect(']');
        }
        case 't': return literal("true");
        case 'f': return literal("false");
        case 'n': return literal("null");
        default: return number(nullptr);
        }
    }

    // Keeps the id's exact JSON bytes, leading whitespace dropped, so any id comes back unchanged.
    // Its length is measured only after the value has been walked, which the line limit bounds.
    bool rawValue(QByteArray *out)
    {
        space();
        const char *start = m_p;
        if (!skip(1))
            return false;
        if (m_p - start > m_limits.maxIdBytes)
            return fail(QStringLiteral("the id is too long"));
        *out = QByteArray(start, m_p - start);
        return true;
    }

    bool point(QPointF *out)
    {
        double x, y;
        if (!expect('[') || !number(&x) || !expect(',') || !number(&y) || !expect(']'))
            return fail(QStringLiteral("a point is not [x, y]"));
        *out = QPointF(x, y);
        return true;
    }

    // total counts points across all strokes, so maxPoints bounds the whole line, and each limit
    // is checked before the next item is read. An empty outer list gives zero strokes; an empty
    // inner stroke is refused.
    bool strokes(std::vector<Stroke> *out)
    {
        out->clear();
        int total = 0;
        if (!expect('['))
            return false;
        if (peek(']'))
            return expect(']');
        do {
            if (int(out->size()) >= m_limits.maxStrokes)
                return fail(QStringLiteral("more than %1 strokes").arg(m_limits.maxStrokes));
            Stroke s;
            if (!expect('['))
                return fail(QStringLiteral("a stroke is not a list of points"));
            if (!peek(']')) {
                do {
                    if (int(s.size()) >= m_limits.maxPointsPerStroke)
                        return fail(QStringLiteral("a stroke of more than %1 points").arg(m_limits.maxPointsPerStroke));
                    if (++total > m_limits.maxPoints)
                        return fail(QStringLiteral("more than %1 points").arg(m_limits.maxPoints));
                    QPointF p;
                    if (!point(&p))
                        return false;
                    s.push_back(p);
                } while (peek(',') && expect(','));
            }
            if (!expect(']'))
                return false;
            // out->size() + 1 names the stroke counting from 1.
            if (s.empty())
                return fail(QStringLiteral("stroke %1 has no points").arg(out->size() + 1));
            out->push_back(std::move(s));
        } while (peek(',') && expect(','));
        return expect(']');
    }

    bool box(QRectF *out)
    {
        double v[4];
        if (!expect('['))
            return false;
        for (int i = 0; i < 4; ++i)
            if ((i > 0 && !expect(',')) || !number(&v[i]))
                return fail(QStringLiteral("box is not [x, y, w, h]"));
        if (!expect(']'))
            return fail(QStringLiteral("box is not [x, y, w, h]"));
        // A zero or negative width or height is refused, because the checker divides by the box's
        // sides.
        if (!(v[2] > 0) || !(v[3] > 0))
            return fail(QStringLiteral("the box has no size"));
        *out = QRectF(v[0], v[1], v[2], v[3]);
        return true;
    }

private:
    const char *m_p;
    const char *m_begin;
    const char *m_end;
    const LineLimits &m_limits;
};

QByteArray jsonString(const QString &s)
{
    QByteArray out = "\"";
    for (const char c : s.toUtf8()) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                out += QByteArray("\\u00") + QByteArray::number(int(c), 16).rightJustified(2, '0');
            else
                out += c;
        }
    }
    return out + '"';
}

} // namespace

bool ParseCharacterLine(const QByteArray &line, CharacterLine *out, QString *error, const LineLimits &limits)
{
    *out = CharacterLine();
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // The size check comes before the UTF-8 scan, so an oversized line costs no further work.
    if (line.size() > limits.maxLineBytes)
        return fail(QStringLiteral("the line is longer than %1 bytes").arg(limits.maxLineBytes));
    if (!validUtf8(line))
        return fail(QStringLiteral("the line is not valid UTF-8"));
    Reader r(line, limits);
    if (r.atEnd())
        return fail(QStringLiteral("an empty line"));
    // Each flag is set only when its field parsed. A repeated key overwrites the earlier value,
    // and strokes() clears the list first.
    bool haveChar = false, haveBox = false, haveStrokes = false;
    if (!r.expect('{'))
        return fail(QStringLiteral("the line is not a JSON object"));
    if (!r.peek('}')) {
        do {
            QString key;
            if (!r.string(&key) || !r.expect(':'))
                return fail(r.error);
            bool ok;
            if (key == QLatin1String("id")) {
                // The id is stored as soon as it is read, so a later fault still reports it; out
                // was reset to the default "null" id above.
                ok = r.rawValue(&out->id);
            } else if (key == QLatin1String("char")) {
                ok = r.string(&out->character);
                haveChar = ok;
            } else if (key == QLatin1String("box")) {
                ok = r.box(&out->box);
                haveBox = ok;
            } else if (key == QLatin1String("strokes")) {
                ok = r.strokes(&out->strokes);
                haveStrokes = ok;
            } else {
                // Unknown keys are checked and skipped, so their values must still be valid and
                // within the limits.
                ok = r.skip(2);
            }
            if (!ok)
                return fail(r.error);
        } while (r.peek(',') && r.expect(','));
    }
    if (!r.expect('}'))
        return fail(r.error);
    if (!r.atEnd())
        return fail(QStringLiteral("something follows the object"));
    if (!haveChar)
        return fail(QStringLiteral("\"char\" is missing"));
    if (!haveBox)
        return fail(QStringLiteral("\"box\" is missing"));
    if (!haveStrokes)
        return fail(QStringLiteral("\"strokes\" is missing"));
    return true;
}

QByteArray VerdictLine(const QByteArray &id, const Judgement &j)
{
    QByteArray out = "{\"id\": " + id + ", \"verdict\": \"" + VerdictName(j.verdict) + "\", \"stroke\": ";
    // A stroke is named only for a fault, and counted from 1: index 2 with an order fault gives
    // "stroke": 3.
    const bool named = j.stroke >= 0 && j.verdict != Verdict::Correct && j.verdict != Verdict::Unknown;
    out += named ? QByteArray::number(j.stroke + 1) : QByteArray("null");
    return out + '}';
}

QByteArray ErrorLine(const QByteArray &id, const QString &reason)
{
    return "{\"id\": " + id + ", \"error\": " + jsonString(reason) + '}';
}

QByteArray JudgeLine(const std::shared_ptr<const ReferenceSet> &refs, const QByteArray &line, const LineLimits &limits)
{
    CharacterLine in;
    QString error;
    if (!ParseCharacterLine(line, &in, &error, limits))
        return ErrorLine(in.id, error);
    return VerdictLine(in.id, JudgeWhole(refs, in.character, in.box, in.strokes));
}

void LineSplitter::feed(const char *data, qsizetype size)
{
    const char *end = data + size;
    while (data < end) {
        // Each pass takes the bytes up to the next newline or the chunk's end. A line spread over
        // several feed calls builds up in m_line.
        const char *nl = static_cast<const char *>(std::memchr(data, '\n', size_t(end - data)));
        const char *stop = nl ? nl : end;
        if (!m_tooLong) {
            // The length is counted before any '\r' is removed. With m_max 10, "0123456789\r\n"
            // holds 11 bytes and is reported as too long.
            if (m_line.size() + (stop - data) > m_max) {
                m_tooLong = true;
                // Clearing and squeezing frees the line's buffer. Its remaining bytes up to the
                // newline are then ignored, and the sink gets an empty line with tooLong set.
                m_line.clear();
                m_line.squeeze();
            } else {
                m_line.append(data, stop - data);
            }
        }
        if (!nl)
            return;
        // Removes the '\r' of a CRLF ending, even when '\r' and '\n' arrived in different feed
        // calls.
        if (m_line.endsWith('\r'))
            m_line.chop(1);
        m_sink(m_line, m_tooLong);
        m_line.clear();
        m_tooLong = false;
        data = nl + 1;
    }
}

void LineSplitter::finish()
{
    // Passes on a last line that has no newline. A stream ending in a newline leaves m_line empty
    // and makes no extra call. The reset lets the splitter take a new stream.
    if (m_tooLong || !m_line.isEmpty()) {
        if (m_line.endsWith('\r'))
            m_line.chop(1);
        m_sink(m_line, m_tooLong);
    }
    m_line.clear();
    m_tooLong = false;
}

} // namespace tw::strokecheck
