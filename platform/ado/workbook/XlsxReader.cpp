/*
 * Loads the worksheets of a workbook file into tables of an SQLite database. loadXlsx runs an
 * XlsxReader, which goes from the relationships to the workbook part, then to the shared strings
 * and styles, and last to the sheets one at a time; the order matters because cells name their
 * strings and styles by index. Each reading method gives XmlPart::parse an XmlHandler whose
 * callbacks share state through that method's locals. One Package serves the whole load and keeps
 * the running count of unpacked bytes, while the caller's WorkbookBudget is charged for texts as
 * they grow. Failures travel as exceptions, and one raised inside a callback waits in XmlPart
 * until libxml2 has returned.
 */
#include "NumberFormats.h"
#include "SheetTable.h"
#include "WorkbookFormats.h"
#include "WorkbookLimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// Reading an Office Open XML workbook: the package is a zip of XML parts,
// found through their relationship parts. Every part is streamed through
// libxml2's SAX parser, so that a large sheet never sits in memory as text
// or as a tree, and counted, so that a zip bomb is refused at the limit.
namespace ado::workbook {

namespace {

// Both limits are counts, while rows and columns are kept from zero: the last cell, XFD1048576, is
// row 1048575 and column 16383.
constexpr std::uint32_t MaxRows = 1048576;
constexpr std::uint32_t MaxColumns = 16384;

// Owns the open zip archive for the length of a load. Copying is ruled out because two owners
// would discard the same handle.
class Package {
public:
    // Opens the archive read-only and sorts failures into three messages: not a zip, not readable
    // from disk, and anything else as damage. Once it returns, m_zip is open and the part names
    // are distinct when case is ignored, so find() has one match at most.
    explicit Package(const QString& path)
        : m_shown(QDir::toNativeSeparators(path))
        , m_maxTotal(unpackedLimitFor(QFileInfo(path).size()))
    {
        int error = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        if (!m_zip) {
            if (error == ZIP_ER_NOZIP)
                failWorkbook(QStringLiteral("The file '%1' is not a workbook that can be read.").arg(m_shown));
            if (error == ZIP_ER_OPEN || error == ZIP_ER_READ)
                failWorkbook(QStringLiteral("The workbook file '%1' could not be opened.").arg(m_shown));
            // The message is copied into a QString before zip_error_fini, because its text may
            // belong to the error object.
            zip_error_t ze;
            zip_error_init_with_code(&ze, error);
            const QString why = QString::fromUtf8(zip_error_strerror(&ze));
            zip_error_fini(&ze);
            damaged(why);
        }
        // Two entries of one name (part names ignore letter case): which of
        // them the package means cannot be told.
        QSet<QString> names;
        const zip_int64_t count = zip_get_num_entries(m_zip, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            const char* name = zip_get_name(m_zip, zip_uint64_t(i), 0);
            if (!name)
                continue;
            const QString folded = QString::fromUtf8(name).toCaseFolded();
            if (names.contains(folded)) {
                // Built before the archive is discarded, since name points into memory the archive
                // owns.
                const QString why = QStringLiteral("the part %1 is there twice").arg(QString::fromUtf8(name));
                // No destructor runs for a constructor that throws.
                zip_discard(m_zip);
                m_zip = nullptr;
                damaged(why);
            }
            names.insert(folded);
        }
    }
    // Discarding rather than closing: nothing was changed, so there is nothing to write back.
    ~Package()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    const QString& shown() const { return m_shown; }

    [[noreturn]] void damaged(const QString& why) const
    {
        failWorkbook(QStringLiteral("The workbook file '%1' is damaged: %2").arg(m_shown, why));
    }
    [[noreturn]] void tooLarge() const { failTooLarge(m_shown); }

    // Part names are compared without regard to letter case, as the package
    // format asks.
    zip_int64_t find(const std::string& name) const
    {
        return zip_name_locate(m_zip, name.c_str(), ZIP_FL_NOCASE);
    }

    // Opens a part for reading; the caller must zip_fclose the result. The name serves the
    // messages only, the index decides which entry is read. Encrypted entries are told apart from
    // damaged ones, so that the user learns the workbook is protected.
    zip_file_t* open(zip_int64_t index, const std::string& name)
    {
        zip_stat_t st;
        zip_stat_init(&st);
        // The size the zip directory states allows an early refusal before anything is unpacked.
        // It is only a statement, so account() still counts the bytes that really come out.
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)
            && st.size > zip_uint64_t(workbookLimits().maxPartBytes))
            tooLarge();
        zip_file_t* f = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!f) {
            const int code = zip_error_code_zip(zip_get_error(m_zip));
            if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP)
                failProtected(m_shown);
            damaged(QStringLiteral("the part %1 cannot be read (%2)")
                        .arg(QString::fromStdString(name), QString::fromUtf8(zip_strerror(m_zip))));
        }
        return f;
    }

    // Counts what every part unpacks to; false once a limit is passed.
    bool account(qint64 bytes, qint64& partBytes)
    {
        partBytes += bytes;
        m_total += bytes;
        return partBytes <= workbookLimits().maxPartBytes && m_total <= m_maxTotal;
    }

private:
    zip_t* m_zip = nullptr;
    QString m_shown;
    // Set once from the size of the file on disk, so the room for unpacked data depends on how
    // large the package itself is.
    qint64 m_maxTotal;
    // Never reset: a part that is parsed twice counts twice.
    qint64 m_total = 0;
};

// The parser hands attribute values over with their references left as
// written ("&#38;" for "&"): the character references and the five
// predefined entities are resolved here. Declared entities never are.
std::string_view resolveReferences(std::string_view value, std::string& scratch)
{
    // Most values hold no reference and come back as a view of the input, without a copy.
    // Otherwise the result is a view of scratch and lasts only until scratch is next changed.
    if (value.find('&') == std::string_view::npos)
        return value;
    scratch.clear();
    for (size_t i = 0; i < value.size(); ++i) {
        const size_t semicolon = value[i] == '&' ? value.find(';', i) : std::string_view::npos;
        if (semicolon == std::string_view::npos) {
            scratch += value[i];
            continue;
        }
        // For "a&#x41;b" the reference is "#x41": the digits "41" are read in base 16 as 65, "A"
        // is appended, and the scan goes on after the semicolon, giving "aAb".
        const std::string_view ref = value.substr(i + 1, semicolon - i - 1);
        unsigned cp = 0;
        bool known = true;
        if (ref.size() > 1 && ref[0] == '#') {
            const bool hex = ref[1] == 'x';
            const std::string_view digits = ref.substr(hex ? 2 : 1);
            const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            // The whole of the digits must be a number, and one that names a character: nothing
            // above 0x10FFFF and no surrogate half, neither of which has a valid UTF-8 form.
            known = !digits.empty() && r.ec == std::errc() && r.ptr == digits.data() + digits.size() && cp <= 0x10FFFF
                && !(cp >= 0xD800 && cp < 0xE000);
        } else if (ref == "amp") {
            cp = '&';
        } else if (ref == "lt") {
            cp = '<';
        } else if (ref == "gt") {
            cp = '>';
        } else if (ref == "quot") {
            cp = '"';
        } else if (ref == "apos") {
            cp = '\'';
        } else {
            known = false;
        }
        // What is not understood stays as written: only the "&" is copied here, and the following
        // characters are then copied by the normal path, so "&foo;" comes out as "&foo;".
        if (!known) {
            scratch += value[i];
            continue;
        }
        appendUtf8(scratch, cp);
        i = semicolon;
    }
    return scratch;
}

// A view of the array libxml2 passes to the start callback. It owns nothing and is valid only
// while that callback runs.
struct XmlAttributes {
    const xmlChar** items;   // localname, prefix, URI, value, end: five per attribute
    int count;

    // Calls f(localName, value, namespaceUri) for every attribute.
    template<class F>
    void forEach(F f) const
    {
        // One buffer serves all attributes in turn, so a value handed to f may be overwritten by
        // the next one. A callback that wants to keep a value must copy it, as the callers do by
        // assigning to a std::string or QString.
        std::string scratch;
        for (int i = 0; i < count; ++i) {
            const xmlChar** a = items + 5 * i;
            // The value is not zero-terminated; its length comes from the end pointer in a[4]. A
            // missing namespace URI is passed as an empty view, so that callers need no null test.
            f(std::string_view(reinterpret_cast<const char*>(a[0])),
              resolveReferences(std::string_view(reinterpret_cast<const char*>(a[3]), size_t(a[4] - a[3])), scratch),
              std::string_view(a[2] ? reinterpret_cast<const char*>(a[2]) : ""));
        }
    }
};

// The callbacks a reading method supplies for one part. Any of them may be left empty, and XmlPart
// then drops that event. Text may arrive in several pieces, so a text callback has to append, not
// assign.
struct XmlHandler {
    std::function<void(std::string_view, const XmlAttributes&)> start;
    std::function<void(std::string_view)> end;
    std::function<void(std::string_view)> text;
};

// Streams one XML part through libxml2's SAX parser: no tree is built, so a
// large sheet costs its cells and nothing more. Entities declared in a
// document type are never stored, so they cannot be expanded either.
class XmlPart {
public:
    // The only way in: the object lives on the stack for one parse, and its address is the context
    // pointer of the C callbacks. Package and handler are held by reference and must outlive the
    // call, which they do as it is synchronous.
    static void parse(Package& package, zip_int64_t index, const std::string& name, XmlHandler& handler)
    {
        XmlPart part(package, name, handler);
        part.run(index);
    }

private:
    XmlPart(Package& package, const std::string& name, XmlHandler& handler)
        : m_package(package), m_name(name), m_handler(handler)
    {
    }

    // Pulls unpacked chunks from the zip and pushes them into the parser, which calls the handler
    // along the way. Why the loop ended is noted in flags, and nothing is raised until the parser
    // and the zip entry are released.
    void run(zip_int64_t index)
    {
        zip_file_t* file = m_package.open(index, m_name);
        xmlSAXHandler sax;
        // Callbacks left at null are simply not made. The magic number is what makes libxml2 use
        // the namespace-aware element callbacks set below.
        std::memset(&sax, 0, sizeof sax);
        sax.initialized = XML_SAX2_MAGIC;
        sax.startElementNs = &XmlPart::onStart;
        sax.endElementNs = &XmlPart::onEnd;
        sax.characters = &XmlPart::onText;
        // A CDATA section counts as ordinary text, so both go to the same callback.
        sax.cdataBlock = &XmlPart::onText;
        sax.serror = &XmlPart::onError;
        m_context = xmlCreatePushParserCtxt(&sax, this, nullptr, 0, m_name.c_str());
        if (!m_context) {
            zip_fclose(file);
            throw std::bad_alloc();
        }
        // Keeps the parser from fetching anything over the network, such as an external document
        // type.
        xmlCtxtUseOptions(m_context, XML_PARSE_NONET);

        std::vector<char> buffer(1 << 16);
        qint64 bytes = 0;
        bool overflow = false, readFailed = false;
        for (;;) {
            const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
            if (n < 0) {
                readFailed = true;
                m_message = QString::fromUtf8(zip_file_strerror(file));
                break;
            }
            // Counted before parsing, so that a chunk beyond the limit never reaches the handler.
            if (!m_package.account(n, bytes)) {
                overflow = true;
                break;
            }
            // A read of zero bytes is the end of the part. It is still pushed once, with the
            // terminate flag set, because only then does the parser notice that elements are left
            // open.
            if (xmlParseChunk(m_context, buffer.data(), int(n), n == 0) != 0 || m_failure || m_stopped || n == 0)
                break;
        }
        // Read now, as the context that holds it is freed below.
        const bool wellFormed = m_context->wellFormed != 0;
        // For a document type that declares entities the parser makes a
        // document of its own, which freeing the context leaves behind.
        if (m_context->myDoc)
            xmlFreeDoc(m_context->myDoc);
        xmlFreeParserCtxt(m_context);
        zip_fclose(file);
        // The handler's own failure comes first: stopping the parser for it can also leave the
        // part looking malformed, and the message about damage would hide the real cause.
        if (m_failure)
            std::rethrow_exception(m_failure);
        if (overflow)
            m_package.tooLarge();
        // A failed read has to be named here too, since the parser may have found no fault in what
        // it got up to then. m_message then holds the reason from the zip library instead of one
        // from the parser.
        if (readFailed || !wellFormed || m_stopped) {
            m_package.damaged(QStringLiteral("the part %1 is not well-formed XML%2")
                                  .arg(QString::fromStdString(m_name),
                                       m_message.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(m_message)));
        }
    }

    // Nothing may unwind through the C parser: a failure in a handler is
    // kept, the parser stopped, and the failure raised once it returned.
    template<class F>
    void guarded(F f)
    {
        if (m_failure)
            return;
        try {
            f();
        } catch (...) {
            m_failure = std::current_exception();
            xmlStopParser(m_context);
        }
    }

    // The context pointer is the XmlPart given to xmlCreatePushParserCtxt. Only the local name is
    // passed on, so handlers match elements whatever prefix the document uses.
    static void onStart(void* ctx, const xmlChar* localName, const xmlChar*, const xmlChar*, int, const xmlChar**,
                        int attributeCount, int, const xmlChar** attributes)
    {
        auto* self = static_cast<XmlPart*>(ctx);
        if (!self->m_handler.start)
            return;
        self->guarded([&] {
            self->m_handler.start(reinterpret_cast<const char*>(localName), XmlAttributes{attributes, attributeCount});
        });
    }
    static void onEnd(void* ctx, const xmlChar* localName, const xmlChar*, const xmlChar*)
    {
        auto* self = static_cast<XmlPart*>(ctx);
        if (!self->m_handler.end)
            return;
        self->guarded([&] { self->m_handler.end(reinterpret_cast<const char*>(localName)); });
    }
    static void onText(void* ctx, const xmlChar* text, int len)
    {
        auto* self = static_cast<XmlPart*>(ctx);
        if (!self->m_handler.text)
            return;
        self->guarded([&] { self->m_handler.text(std::string_view(reinterpret_cast<const char*>(text), size_t(len))); });
    }
    // Keeps the first message, as later errors often only follow from it. Warnings are dropped; an
    // error below fatal leaves its message but does not end the reading loop.
    static void onError(void* ctx, xmlErrorPtr error)
    {
        auto* self = static_cast<XmlPart*>(ctx);
        if (!error || error->level < XML_ERR_ERROR)
            return;
        if (self->m_message.isEmpty() && error->message)
            self->m_message = QString::fromUtf8(error->message).trimmed();
        if (error->level == XML_ERR_FATAL)
            self->m_stopped = true;
    }

    Package& m_package;
    std::string m_name;
    XmlHandler& m_handler;
    xmlParserCtxtPtr m_context = nullptr;
    // Holds an exception thrown by a handler between guarded(), which catches it inside the C
    // callback, and run(), which raises it again.
    std::exception_ptr m_failure;
    bool m_stopped = false;
    QString m_message;
};

// One entry of a relationship part. The type is a long URI that differs between variants of the
// format, so the code compares only its ending.
struct Relationship {
    std::string type;
    std::string target;   // resolved to a part name
};

bool endsWith(const std::string& s, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// "xl/workbook.xml" gives "xl"; a part at the root gives an empty string, with no trailing slash
// in either case.
std::string directoryOf(const std::string& part)
{
    const size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash);
}

// A relationship target relative to its source part's folder, or absolute
// from the package root, as a zip entry name.
std::string resolveTarget(const std::string& baseDir, const std::string& target)
{
    // From "xl", the target "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", and
    // "/xl/styles.xml" becomes "xl/styles.xml", as zip entry names carry no leading slash.
    std::string joined = !target.empty() && target[0] == '/' ? target.substr(1)
                         : baseDir.empty()                   ? target
                                                             : baseDir + '/' + target;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= joined.size()) {
        size_t end = joined.find('/', start);
        if (end == std::string::npos)
            end = joined.size();
        const std::string seg = joined.substr(start, end - start);
        // A ".." at the root is ignored, so the result never climbs out of the package: from "xl",
        // "../../a.xml" gives "a.xml". Empty and "." segments vanish as well.
        if (seg == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty())
            out += '/';
        out += p;
    }
    return out;
}

// "xl/workbook.xml" has its relationships in "xl/_rels/workbook.xml.rels", and "workbook.xml" at
// the root in "_rels/workbook.xml.rels".
std::string relsPartOf(const std::string& part)
{
    const std::string dir = directoryOf(part);
    const std::string file = part.substr(dir.empty() ? 0 : dir.size() + 1);
    return (dir.empty() ? std::string() : dir + '/') + "_rels/" + file + ".rels";
}

// "_xHHHH_" stands for a character that XML cannot carry (control
// characters, or a literal "_x" sequence as "_x005F_"). The text is decoded
// where it lies: no character takes more bytes than its escape.
std::string unescapeText(std::string s)
{
    size_t i = s.find("_x");
    if (i == std::string::npos)
        return s;
    // Matches one whole escape of seven characters at p, with exactly four hex digits. The length
    // test comes first, so the fixed offsets stay inside the string.
    auto hexAt = [&s](size_t p, unsigned& v) {
        if (p + 7 > s.size() || s[p] != '_' || s[p + 1] != 'x' || s[p + 6] != '_')
            return false;
        const auto r = std::from_chars(s.data() + p + 2, s.data() + p + 6, v, 16);
        return r.ec == std::errc() && r.ptr == s.data() + p + 6;
    };
    std::string decoded;
    size_t out = i;
    // Reads at i and writes at out, which never overtakes i. Decoded output is not looked at
    // again, so "_x005F_x000D_" becomes the literal text "_x000D_": the first escape yields "_",
    // and the remaining "x000D_" no longer starts an escape.
    while (i < s.size()) {
        unsigned v = 0;
        if (!hexAt(i, v)) {
            s[out++] = s[i++];
            continue;
        }
        i += 7;
        unsigned cp = v;
        unsigned low = 0;
        // A character beyond 0xFFFF is written as two escapes. "_xD83D__xDE00_" gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600, four bytes in place of fourteen.
        if (v >= 0xD800 && v < 0xDC00 && hexAt(i, low) && low >= 0xDC00 && low < 0xE000) {
            cp = 0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00);
            // A surrogate half without its partner cannot be written as UTF-8 and becomes the
            // replacement character.
            i += 7;
        } else if (v >= 0xD800 && v < 0xE000) {
            cp = 0xFFFD;
        }
        decoded.clear();
        appendUtf8(decoded, cp);
        for (char c : decoded)
            s[out++] = c;
    }
    s.resize(out);
    return s;
}

// A text as the parser hands it over, piece by piece, its room charged to
// the load's budget before it is taken: a single text of hundreds of
// millions of characters is refused while it grows, not once it is whole.
class GrowingText {
public:
    explicit GrowingText(WorkbookBudget& budget) : m_budget(budget) {}
    // Gives back whatever is still charged, also when a failure unwinds the load halfway through a
    // text.
    ~GrowingText() { m_budget.release(m_charged); }
    GrowingText(const GrowingText&) = delete;
    GrowingText& operator=(const GrowingText&) = delete;

    const std::string& text() const { return m_text; }
    bool empty() const { return m_text.empty(); }

    void append(std::string_view piece)
    {
        const size_t needed = m_text.size() + piece.size();
        if (needed > m_text.capacity()) {
            // The old room is held until the text has moved to the new.
            const size_t room = std::max(needed, 2 * m_text.capacity());
            m_budget.charge(qint64(room));
            m_text.reserve(room);
            m_budget.release(m_charged);
            m_charged = qint64(room);
        }
        m_text += piece;
    }
    // Empties the text and keeps its room.
    void clear() { m_text.clear(); }
    // The text, which whoever keeps it charges anew.
    std::string take()
    {
        m_budget.release(m_charged);
        m_charged = 0;
        return std::exchange(m_text, std::string());
    }

private:
    WorkbookBudget& m_budget;
    std::string m_text;
    // The room charged at present. It stays at zero while the text fits the capacity an empty
    // string has from the start.
    qint64 m_charged = 0;
};

// Succeeds only if the whole text is a decimal number that fits: no sign, no blanks, nothing after
// it. On failure out can still have been written, as "12x" stores 12 and returns false.
bool parseUInt(std::string_view s, std::uint32_t& out)
{
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// "B12" (or "b12") to column 1, row 11.
bool parseCellReference(std::string_view r, std::uint32_t& row, std::uint32_t& column)
{
    std::uint32_t col = 0;
    size_t p = 0;
    for (; p < r.size() && ((r[p] >= 'A' && r[p] <= 'Z') || (r[p] >= 'a' && r[p] <= 'z')); ++p) {
        // Letters are digits of base 26 that run from 1 to 26: "AA" is 1 * 26 + 1 = 27, which
        // becomes column 26. Setting bit 0x20 folds upper case to lower.
        col = col * 26 + std::uint32_t((r[p] | 0x20) - 'a' + 1);
        // Tested after each letter, so a long run of letters is refused well before col could
        // overflow.
        if (col > MaxColumns)
            return false;
    }
    if (p == 0)
        return false;
    std::uint32_t rowNumber = 0;
    if (!parseUInt(r.substr(p), rowNumber) || rowNumber == 0 || rowNumber > MaxRows)
        return false;
    // The outputs are written only on success; until then the caller's row and column keep their
    // values.
    row = rowNumber - 1;
    column = col - 1;
    return true;
}

// The number has to fill the text apart from blanks around it. from_chars takes neither leading
// blanks nor a plus sign, so both are stripped first; unlike strtod it ignores the locale, so the
// decimal point is always ".".
bool parseNumber(const std::string& s, double& out)
{
    const char* b = s.data();
    const char* e = b + s.size();
    while (b < e && (*b == ' ' || *b == '\t' || *b == '\n' || *b == '\r'))
        ++b;
    while (e > b && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\n' || e[-1] == '\r'))
        --e;
    if (b < e && *b == '+')
        ++b;
    const auto r = std::from_chars(b, e, out);
    return b < e && r.ec == std::errc() && r.ptr == e;
}

// Reads digits (and, where allowed, a fraction) at p of s.
bool readNumberAt(std::string_view s, size_t& p, double& value, bool fraction, int maxDigits = 18)
{
    const size_t start = p;
    while (p < s.size() && p - start < size_t(maxDigits) && s[p] >= '0' && s[p] <= '9')
        ++p;
    if (p == start)
        return false;
    if (fraction && p < s.size() && (s[p] == '.' || s[p] == ',')) {
        ++p;
        while (p < s.size() && s[p] >= '0' && s[p] <= '9')
            ++p;
    }
    std::string text(s.substr(start, p - start));
    // ISO 8601 allows a comma as the decimal sign, but from_chars knows only the point.
    std::replace(text.begin(), text.end(), ',', '.');
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc();
}

// "HH:MM[:SS[.fff]]" as seconds, the fraction kept.
bool readTimeAt(std::string_view s, size_t& p, double& seconds)
{
    double h = 0, mi = 0, sec = 0;
    if (!readNumberAt(s, p, h, false, 2) || p >= s.size() || s[p] != ':')
        return false;
    ++p;
    if (!readNumberAt(s, p, mi, false, 2) || mi > 59)
        return false;
    if (p < s.size() && s[p] == ':') {
        ++p;
        if (!readNumberAt(s, p, sec, true, 2) || sec >= 60)
            return false;
    }
    seconds = h * 3600 + mi * 60 + sec;
    return true;
}

// A time zone after a time is left as written: the platform's dates have none.
bool zoneOrEnd(std::string_view s, size_t p)
{
    // Accepts the end of the text, "Z", "+02" or "+02:00", and nothing after them. The offset is
    // checked for its form and then dropped; p is a copy, so the caller's position does not move.
    if (p == s.size())
        return true;
    if (s[p] == 'Z')
        return p + 1 == s.size();
    if (s[p] != '+' && s[p] != '-')
        return false;
    ++p;
    double hm = 0;
    return readNumberAt(s, p, hm, false, 2) && (p == s.size() || (s[p] == ':' && readNumberAt(s, ++p, hm, false, 2)))
        && p == s.size();
}

// An ISO duration of days and time ("P1DT12H", "PT36H", "PT1.5S"); years
// and months have no fixed length and are not read.
bool readDuration(std::string_view s, double& seconds)
{
    // "P1D" is the shortest duration there can be. On a false return seconds may hold part of a
    // sum, so it must not be used.
    if (s.size() < 3 || s[0] != 'P')
        return false;
    seconds = 0;
    bool inTime = false, any = false;
    for (size_t p = 1; p < s.size();) {
        if (s[p] == 'T') {
            if (inTime)
                return false;
            inTime = true;
            ++p;
            continue;
        }
        double n = 0;
        if (!readNumberAt(s, p, n, true) || p >= s.size())
            return false;
        const char unit = s[p++];
        // "M" counts as minutes only after the "T"; before it, it would mean months and falls
        // through to the refusal. "P1DT12H" adds 86400 and 43200 to 129600, the same as "PT36H".
        if (!inTime && unit == 'W')
            seconds += n * 7 * 86400;
        else if (!inTime && unit == 'D')
            seconds += n * 86400;
        else if (inTime && unit == 'H')
            seconds += n * 3600;
        else if (inTime && unit == 'M')
            seconds += n * 60;
        else if (inTime && unit == 'S')
            seconds += n;
        else
            return false;
        any = true;
    }
    return any;
}

// A cell of the ISO date type as ISO text: a date with or without a time,
// a time alone or a duration (as the time of day on 1899-12-30 plus the
// days, as the platform keeps times), rounded to the second; "" when the
// text is none of these.
std::string isoCellDate(std::string_view s)
{
    const qint64 timeZero = civilDay(1899, 12, 30);
    double seconds = 0;
    // Durations are tried first, as their leading "P" cannot begin a time or a date. The count of
    // seconds can exceed one day here, and isoDateTime receives it whole, together with day zero.
    if (readDuration(s, seconds))
        return seconds < 2958466.0 * 86400 ? isoDateTime(timeZero, std::llround(seconds)) : std::string();
    size_t p = 0;
    if (s.size() > 1 && s[0] == 'T')
        p = 1;
    if (readTimeAt(s, p, seconds) && zoneOrEnd(s, p))
        return isoDateTime(timeZero, std::llround(seconds));

    // The attempt to read a time has moved p, so the date starts over from the front.
    p = 0;
    double y = 0, mo = 0, d = 0;
    // The year needs exactly four digits. Each position is tested against the length before it is
    // read, so a text cut short, such as "2023-", is refused without reading past its end.
    if (!readNumberAt(s, p, y, false, 4) || p != 4 || p >= s.size() || s[p++] != '-'
        || !readNumberAt(s, p, mo, false, 2) || p >= s.size() || s[p++] != '-' || !readNumberAt(s, p, d, false, 2))
        return {};
    if (mo < 1 || mo > 12 || d < 1 || d > 31)
        return {};
    const qint64 day = civilDay(qint64(y), unsigned(mo), unsigned(d));
    // A day the month does not have (2023-02-30) is no date.
    if (isoDateTime(day, 0).compare(0, 10, std::string(s.substr(0, 10))) != 0)
        return {};
    // Cleared because the attempts above may have left a value in it, and a date without a time
    // must mean midnight.
    seconds = 0;
    if (p < s.size()) {
        if (s[p] != 'T' && s[p] != ' ')
            return {};
        ++p;
        // The test against 86400 comes before the rounding: 23:59:59.6 is 86399.6 seconds, passes,
        // and is handed to isoDateTime as 86400.
        if (!readTimeAt(s, p, seconds) || seconds >= 86400 || !zoneOrEnd(s, p))
            return {};
    }
    return isoDateTime(day, std::llround(seconds));
}

// Carries one load from start to end. The shared strings and styles it gathers serve every sheet,
// while what belongs to a single sheet lives in locals of readSheet.
class XlsxReader {
public:
    XlsxReader(const QString& path, sqlite3* db, WorkbookBudget& budget)
        : m_package(path), m_db(db), m_budget(budget)
    {
    }

    // Call it once per object: the shared strings and styles are appended to their lists, so a
    // second run would add them again.
    void run()
    {
        const std::string workbookPart = findWorkbookPart();
        const auto rels = readRelationships(workbookPart);
        for (const auto& [id, rel] : rels) {
            if (endsWith(rel.type, "/sharedStrings"))
                m_sharedStringsPart = rel.target;
            else if (endsWith(rel.type, "/styles"))
                m_stylesPart = rel.target;
        }
        struct SheetRef {
            QString name;
            std::string rid;
        };
        // Collected first and read later, because the sheets need the shared strings and styles.
        // The vector keeps the order of the workbook, which the unordered map of relationships
        // does not have.
        std::vector<SheetRef> sheets;
        XmlHandler workbook;
        workbook.start = [&](std::string_view element, const XmlAttributes& attributes) {
            if (element == "workbookPr") {
                // Decides from which day date numbers are counted; readSheet passes it on with
                // each number that has a date format.
                attributes.forEach([this](std::string_view name, std::string_view value, std::string_view) {
                    if (name == "date1904")
                        m_date1904 = value == "1" || value == "true";
                });
            } else if (element == "sheet") {
                SheetRef ref;
                // The link to the part is the "id" attribute of the relationships namespace.
                // Checking the namespace keeps an "id" of some other extension from being taken
                // for it.
                attributes.forEach([&ref](std::string_view name, std::string_view value, std::string_view ns) {
                    if (name == "name" && ns.empty())
                        ref.name = QString::fromUtf8(value.data(), qsizetype(value.size()));
                    else if (name == "id" && ns.find("relationships") != std::string_view::npos)
                        ref.rid = value;
                });
                sheets.push_back(std::move(ref));
            }
        };
        XmlPart::parse(m_package, partIndex(workbookPart), workbookPart, workbook);
        if (sheets.empty())
            m_package.damaged(QStringLiteral("the workbook lists no sheets"));
        readSharedStrings();
        readStyles();

        // Becomes true for any sheet whose part exists, also one without cells. A workbook made up
        // of chart sheets thus loads without tables, while one whose parts are all absent is
        // reported as damaged.
        bool anyPart = false;
        for (const SheetRef& ref : sheets) {
            if (ref.name.isEmpty())
                m_package.damaged(QStringLiteral("a sheet has no name"));
            // A sheet whose part is not there is passed over, as the
            // spreadsheet itself does; the other sheets still are tables.
            const auto rel = rels.find(ref.rid);
            if (ref.rid.empty() || rel == rels.end() || m_package.find(rel->second.target) < 0)
                continue;
            anyPart = true;
            // Chart sheets, dialog sheets and macro sheets hold no cells.
            if (!endsWith(rel->second.type, "/worksheet"))
                continue;
            // Lives for one pass of the loop, so only one sheet's cells are held at a time. It
            // points at m_sharedStrings, which must not change while the sheet is in use.
            Sheet sheet(m_budget);
            sheet.name = ref.name;
            sheet.sharedTexts = &m_sharedStrings;
            readSheet(rel->second.target, sheet);
            // Written before the next sheet is read: if a later sheet fails, the tables of the
            // earlier ones have already gone to the database.
            writeSheetTable(m_db, sheet, ExcelSource);
        }
        if (!anyPart)
            m_package.damaged(QStringLiteral("no sheet of the workbook has a part"));
    }

private:
    // For parts the load cannot do without. Optional ones, such as styles and shared strings, are
    // looked up with find() and passed over when absent.
    zip_int64_t partIndex(const std::string& name) const
    {
        const zip_int64_t index = m_package.find(name);
        if (index < 0)
            m_package.damaged(QStringLiteral("the part %1 is missing").arg(QString::fromStdString(name)));
        return index;
    }

    // Follows the package's own relationship to its main part and falls back to the usual name if
    // that leads nowhere. A zip with neither is called no workbook, rather than a damaged one.
    std::string findWorkbookPart()
    {
        if (m_package.find("_rels/.rels") >= 0) {
            for (const auto& [id, rel] : readRelationships(std::string()))
                if (endsWith(rel.type, "/officeDocument") && m_package.find(rel.target) >= 0)
                    return rel.target;
        }
        if (m_package.find("xl/workbook.xml") >= 0)
            return "xl/workbook.xml";
        failWorkbook(QStringLiteral("The file '%1' is not a workbook that can be read.").arg(m_package.shown()));
    }

    // The relationships of a part ("" for the package itself), by id.
    std::unordered_map<std::string, Relationship> readRelationships(const std::string& part)
    {
        std::unordered_map<std::string, Relationship> rels;
        const std::string relsPart = part.empty() ? std::string("_rels/.rels") : relsPartOf(part);
        const zip_int64_t index = m_package.find(relsPart);
        // A part need not have relationships, so a missing file gives an empty map and no failure.
        if (index < 0)
            return rels;
        const std::string baseDir = directoryOf(part);
        XmlHandler handler;
        handler.start = [&](std::string_view element, const XmlAttributes& attributes) {
            if (element != "Relationship")
                return;
            std::string id, type, target;
            bool external = false;
            attributes.forEach([&](std::string_view name, std::string_view value, std::string_view) {
                if (name == "Id")
                    id = value;
                else if (name == "Type")
                    type = value;
                else if (name == "Target")
                    target = value;
                else if (name == "TargetMode")
                    external = value == "External";
            });
            // An external target is an address outside the package, not a part, and is left out.
            // If an id appears twice, the later entry replaces the earlier.
            if (!id.empty() && !external)
                rels[id] = Relationship{type, resolveTarget(baseDir, target)};
        };
        XmlPart::parse(m_package, index, relsPart, handler);
        return rels;
    }

    // Fills m_sharedStrings in file order. Cells refer to a text by its position, so every item
    // must add exactly one entry, an empty one included; skipping one would shift all that follow.
    void readSharedStrings()
    {
        std::string part = m_sharedStringsPart;
        if (part.empty() || m_package.find(part) < 0)
            part = "xl/sharedStrings.xml";
        const zip_int64_t index = m_package.find(part);
        if (index < 0)
            return;
        GrowingText current(m_budget);
        bool inItem = false, inText = false;
        int phoneticDepth = 0;
        XmlHandler handler;
        handler.start = [&](std::string_view element, const XmlAttributes&) {
            if (element == "si") {
                current.clear();
                inItem = true;
            } else if (element == "rPh") {
                // Phonetic guides are not part of the text.
                ++phoneticDepth;
            } else if (element == "t") {
                // An item with mixed formatting has one "t" for each run. Their texts are appended
                // to the same buffer, so the runs join into one string.
                inText = true;
            }
        };
        handler.end = [&](std::string_view element) {
            if (element == "si" && inItem) {
                // Decoded only once the item is complete, since an escape may be split between two
                // pieces from the parser. The charge for the list's growth is made before
                // push_back takes the memory.
                std::string text = unescapeText(current.take());
                m_budget.charge(WorkbookBudget::textCost(text.size()));
                m_budget.chargeGrowth(m_sharedStrings);
                m_sharedStrings.push_back(std::move(text));
                current.clear();
                inItem = false;
            } else if (element == "rPh") {
                --phoneticDepth;
            } else if (element == "t") {
                inText = false;
            }
        };
        handler.text = [&](std::string_view text) {
            if (inItem && inText && phoneticDepth == 0)
                current.append(text);
        };
        XmlPart::parse(m_package, index, part, handler);
    }

    // Fills m_dateStyles with one kind for each entry of "cellXfs", so that a cell's style number
    // leads straight to the answer whether its number is a date. Without a styles part the list
    // stays empty and numbers remain numbers.
    void readStyles()
    {
        std::string part = m_stylesPart;
        if (part.empty() || m_package.find(part) < 0)
            part = "xl/styles.xml";
        const zip_int64_t index = m_package.find(part);
        if (index < 0)
            return;
        std::unordered_map<std::uint32_t, NumberFormatKind> customFormats;
        std::vector<std::uint32_t> xfFormats;
        // "xf" elements also occur in "cellStyleXfs", which cells do not index. Counting those
        // would shift every style number.
        bool inCellXfs = false;
        XmlHandler handler;
        handler.start = [&](std::string_view element, const XmlAttributes& attributes) {
            if (element == "numFmt") {
                std::uint32_t id = 0;
                bool haveId = false;
                std::string code;
                attributes.forEach([&](std::string_view name, std::string_view value, std::string_view) {
                    if (name == "numFmtId")
                        haveId = parseUInt(value, id);
                    else if (name == "formatCode")
                        code = value;
                });
                if (haveId)
                    customFormats[id] = formatCodeKind(code);
            } else if (element == "cellXfs") {
                inCellXfs = true;
            } else if (inCellXfs && element == "xf") {
                std::uint32_t id = 0;
                attributes.forEach([&](std::string_view name, std::string_view value, std::string_view) {
                    if (name == "numFmtId")
                        parseUInt(value, id);
                });
                // Added even if no format id was given, with id 0, to keep the positions in step
                // with the file.
                xfFormats.push_back(id);
            }
        };
        handler.end = [&](std::string_view element) {
            if (element == "cellXfs")
                inCellXfs = false;
        };
        XmlPart::parse(m_package, index, part, handler);
        m_dateStyles.reserve(xfFormats.size());
        // Resolved after the parse, so it does not matter where the custom formats stand in the
        // part. A format the workbook defines wins over a built-in one with the same id.
        for (std::uint32_t id : xfFormats) {
            const auto custom = customFormats.find(id);
            m_dateStyles.push_back(custom != customFormats.end() ? custom->second : builtInFormatKind(int(id)));
        }
    }

    // Reads the cells of one part into sheet. The start callback notes where a cell is and of what
    // type, the text callback gathers its content, and finishCell turns both into a Cell at the
    // closing tag, when type, style and value are all known.
    void readSheet(const std::string& part, Sheet& sheet)
    {
        // Does not return, because damaged() raises. The code after each call relies on that, and
        // the exception passes through XmlPart::guarded.
        auto badCell = [&](const char* what) {
            m_package.damaged(QStringLiteral("the sheet '%1' has %2").arg(sheet.name, QString::fromUtf8(what)));
        };

        // Rows and cells without a reference follow the one before them.
        std::uint32_t row = 0, nextRow = 0, nextColumn = 0;

        bool inCell = false, inValue = false, inInline = false, inInlineText = false;
        // Tell an element that is there but empty from one that is absent: the first makes an
        // empty text, the second no cell at all.
        bool sawValue = false, sawInline = false;
        int phoneticDepth = 0;
        std::uint32_t cellRow = 0, cellColumn = 0, style = 0;
        enum class Type { Number, Shared, Inline, Formula, Boolean, Error, Date } type = Type::Number;
        GrowingText value(m_budget), inlineText(m_budget);

        // A return before the switch ends adds nothing, so a cell that has only a style leaves no
        // trace in the sheet.
        auto finishCell = [&]() {
            Cell cell;
            cell.row = cellRow;
            cell.column = cellColumn;
            switch (type) {
            case Type::Number: {
                if (value.empty())
                    return;
                if (!parseNumber(value.text(), cell.number))
                    badCell("a number that cannot be read");
                // A date in a workbook is a plain number, and only the style says otherwise. A
                // style number beyond the list, or a value for which formattedDateText gives no
                // text, leaves the cell a number.
                if (style < m_dateStyles.size() && m_dateStyles[style] != NumberFormatKind::Number) {
                    std::string iso = formattedDateText(cell.number, m_dateStyles[style], m_date1904);
                    if (!iso.empty()) {
                        cell.kind = CellKind::Date;
                        cell.text = sheet.addText(std::move(iso));
                    }
                }
                break;
            }
            case Type::Shared: {
                if (value.empty())
                    return;
                std::uint32_t index = 0;
                // The bound is checked here because the cell stores only the index, and the text
                // is looked up later through sheet.sharedTexts.
                if (!parseUInt(value.text(), index) || index >= m_sharedStrings.size())
                    badCell("a shared string that does not exist");
                cell.kind = CellKind::Text;
                cell.text = index;
                // Marks text as an index into the shared strings and not into the texts added to
                // this sheet, so a string used by many cells is stored once.
                cell.sharedText = true;
                break;
            }
            case Type::Inline:
                if (!sawInline)
                    return;
                cell.kind = CellKind::Text;
                cell.text = sheet.addText(unescapeText(inlineText.take()));
                break;
            case Type::Formula:
                if (!sawValue)
                    return;
                cell.kind = CellKind::Text;
                cell.text = sheet.addText(unescapeText(value.take()));
                break;
            case Type::Boolean:
                // "1" and "true" give 1, and any other text that is not empty gives 0.
                if (value.empty())
                    return;
                cell.kind = CellKind::Boolean;
                cell.number = value.text() == "1" || value.text() == "true" ? 1 : 0;
                break;
            case Type::Error:
                // An error value (#N/A, #DIV/0!) reads as Null.
                cell.kind = CellKind::Error;
                break;
            case Type::Date: {
                if (value.empty())
                    return;
                std::string iso = isoCellDate(value.text());
                // A date that cannot be read is kept as the text it was written as, so the content
                // is not lost.
                cell.kind = iso.empty() ? CellKind::Text : CellKind::Date;
                cell.text = sheet.addText(iso.empty() ? value.take() : std::move(iso));
                break;
            }
            }
            sheet.addCell(cell);
        };

        XmlHandler handler;
        handler.start = [&](std::string_view element, const XmlAttributes& attributes) {
            // Inside a cell only its value and inline text matter. Other elements, such as the
            // formula "f", set no flag, so the text callback drops what they contain.
            if (inCell) {
                if (element == "v") {
                    sawValue = inValue = true;
                } else if (element == "is") {
                    sawInline = inInline = true;
                } else if (inInline && element == "rPh") {
                    ++phoneticDepth;
                } else if (inInline && element == "t") {
                    inInlineText = true;
                }
                return;
            }
            if (element == "c") {
                // The position that follows from the cell before, which a reference overwrites
                // below. Everything else about the previous cell is reset here, while the text
                // buffers keep their room for the next one.
                cellRow = row;
                cellColumn = nextColumn;
                style = 0;
                type = Type::Number;
                value.clear();
                inlineText.clear();
                sawValue = sawInline = false;
                bool referenced = false, badReference = false;
                attributes.forEach([&](std::string_view name, std::string_view v, std::string_view) {
                    // Attributes can come in any order, so each only records its part. A type that
                    // is not listed, "n" among them, leaves the default, a number.
                    if (name == "r") {
                        referenced = parseCellReference(v, cellRow, cellColumn);
                        badReference = !referenced;
                    } else if (name == "s") {
                        parseUInt(v, style);
                    } else if (name == "t") {
                        if (v == "s")
                            type = Type::Shared;
                        else if (v == "inlineStr")
                            type = Type::Inline;
                        else if (v == "str")
                            type = Type::Formula;
                        else if (v == "b")
                            type = Type::Boolean;
                        else if (v == "e")
                            type = Type::Error;
                        else if (v == "d")
                            type = Type::Date;
                    }
                });
                if (badReference)
                    badCell("a cell reference that cannot be read");
                // parseCellReference has already bounded a column that was given; only one that
                // was counted can run past the last.
                if (!referenced && cellColumn >= MaxColumns)
                    badCell("too many cells in a row");
                nextColumn = cellColumn + 1;
                inCell = true;
            } else if (element == "row") {
                std::uint32_t r = nextRow;
                attributes.forEach([&](std::string_view name, std::string_view v, std::string_view) {
                    if (name == "r") {
                        if (!parseUInt(v, r) || r == 0 || r > MaxRows)
                            badCell("a row number that cannot be read");
                        // Rows are numbered from 1 in the file. Zero was refused just above, so
                        // the subtraction cannot wrap around.
                        --r;
                    }
                });
                // Reached only by counting: a row without a number after the last permitted one.
                if (r >= MaxRows)
                    badCell("too many rows");
                row = r;
                nextRow = r + 1;
                nextColumn = 0;
            }
        };
        handler.end = [&](std::string_view element) {
            if (!inCell)
                return;
            if (element == "c") {
                // The flags are cleared before finishCell runs, so that nothing of this cell
                // carries over into the next.
                inCell = inValue = inInline = inInlineText = false;
                phoneticDepth = 0;
                finishCell();
            } else if (element == "v") {
                inValue = false;
            } else if (element == "is") {
                inInline = false;
            } else if (element == "rPh") {
                --phoneticDepth;
            } else if (element == "t") {
                inInlineText = false;
            }
        };
        handler.text = [&](std::string_view text) {
            if (!inCell)
                return;
            if (inValue)
                value.append(text);
            else if (inInlineText && phoneticDepth == 0)
                inlineText.append(text);
        };
        XmlPart::parse(m_package, partIndex(part), part, handler);
    }

    Package m_package;
    sqlite3* m_db;
    WorkbookBudget& m_budget;
    std::string m_sharedStringsPart;
    std::string m_stylesPart;
    std::vector<std::string> m_sharedStrings;
    // Indexed by the style number of a cell, in the order of "cellXfs".
    std::vector<NumberFormatKind> m_dateStyles;
    bool m_date1904 = false;
};

} // namespace

// The caller keeps ownership of db and budget. The reader is a temporary, so the archive is closed
// when this returns, and also when a failure passes through to the caller.
void loadXlsx(const QString& path, sqlite3* db, WorkbookBudget& budget)
{
    XlsxReader(path, db, budget).run();
}

} // namespace ado::workbook
