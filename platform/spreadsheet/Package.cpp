/*
 * Edits the parts of a zipped workbook through libzip, and its relationship and content-type XML
 * through libxml2. Changes gather in m_pending, where has() and read() look before the archive, so
 * a later step builds on the XML an earlier one queued. The archive itself changes only in
 * commit(), which hands over the queued parts and closes it; an object destroyed without that
 * drops them. After a successful commit() the handle is gone and the archive can no longer be
 * asked for parts.
 */
#include "Package_p.h"

#include "Cells_p.h"

#include <QFile>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

namespace spreadsheet::detail {

namespace {

constexpr const char* kRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kTypesNs = "http://schemas.openxmlformats.org/package/2006/content-types";
constexpr const char* kTypesPart = "[Content_Types].xml";

const xmlChar* X(const char* s)
{
    return reinterpret_cast<const xmlChar*>(s);
}

// Owns one parsed XML tree. Nodes taken from it are valid only while the Doc lives, and a copy
// would free the tree twice, so copying is off.
struct Doc {
    explicit Doc(const QByteArray& bytes, const std::string& part)
        : doc(xmlReadMemory(bytes.constData(), int(bytes.size()), part.c_str(), nullptr,
                            XML_PARSE_NONET | XML_PARSE_NOBLANKS))
    {
        if (!doc || !xmlDocGetRootElement(doc))
            fail(75, QStringLiteral("The workbook part '%1' is not well-formed XML.").arg(QString::fromStdString(part)));
    }
    ~Doc() { xmlFreeDoc(doc); }
    Doc(const Doc&) = delete;
    Doc& operator=(const Doc&) = delete;
    // Not null for a constructed Doc, since the constructor throws when there is no root element.
    xmlNode* root() const { return xmlDocGetRootElement(doc); }
    QByteArray bytes() const { return xmlBytes(doc); }
    xmlDoc* doc;
};

// "xl/workbook.xml" has its relationships in "xl/_rels/workbook.xml.rels"; the empty name stands
// for the package as a whole.
std::string relsPartOf(const std::string& part)
{
    if (part.empty())
        return "_rels/.rels";
    const std::string folder = folderOf(part);
    const std::string file = part.substr(folder.empty() ? 0 : folder.size() + 1);
    return (folder.empty() ? std::string() : folder + '/') + "_rels/" + file + ".rels";
}

// A target as a part name: relative to the source's folder, or absolute.
std::string resolve(const std::string& fromFolder, const std::string& target)
{
    // Folder and target go onto one stack of segments. From "xl/worksheets", the target
    // "../drawings/drawing1.xml" pops "worksheets" and gives "xl/drawings/drawing1.xml".
    std::vector<std::string> parts;
    auto push = [&](const std::string& path) {
        size_t start = 0;
        while (start <= path.size()) {
            const size_t end = std::min(path.find('/', start), path.size());
            const std::string seg = path.substr(start, end - start);
            if (seg == "..") {
                // A ".." above the package root is dropped, so the result never climbs out of it.
                if (!parts.empty())
                    parts.pop_back();
            } else if (!seg.empty() && seg != ".") {
                parts.push_back(seg);
            }
            start = end + 1;
        }
    };
    // A leading slash means the target counts from the package root, so the source folder is left
    // out.
    if (target.empty() || target[0] != '/')
        push(fromFolder);
    push(target);
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : "/") + p;
    return out;
}

[[noreturn]] void failZip(zip_t* z, const QString& what)
{
    fail(75, QStringLiteral("%1: %2.").arg(what, QString::fromUtf8(zip_strerror(z))));
}

} // namespace

std::string attr(xmlNode* node, const char* name, const char* ns)
{
    // libxml2 returns an allocated copy, or null for a missing attribute. The caller gets "" both
    // for a missing and for an empty one.
    xmlChar* v = ns ? xmlGetNsProp(node, X(name), X(ns)) : xmlGetProp(node, X(name));
    std::string out = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return out;
}

QByteArray xmlBytes(xmlDoc* doc)
{
    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc, &out, &size, "UTF-8");
    // The dump buffer belongs to libxml2's allocator, so its bytes are copied before xmlFree()
    // releases it.
    QByteArray b(reinterpret_cast<const char*>(out), size);
    xmlFree(out);
    return b;
}

std::string folderOf(const std::string& part)
{
    const size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash);
}

// The reverse of resolve(): climbs from the source's folder until that folder contains the target,
// adding one "../" per step. From "xl/worksheets/sheet1.xml" to "xl/media/a.png" it climbs once to
// "xl" and gives "../media/a.png".
std::string relativeTarget(const std::string& from, const std::string& to)
{
    std::string base = folderOf(from);
    std::string up;
    // The slash is part of the comparison, so that the folder "xl" does not match a target in
    // "xl2/".
    while (!base.empty() && to.compare(0, base.size() + 1, base + '/') != 0) {
        base = folderOf(base);
        up += "../";
    }
    return up + (base.empty() ? to : to.substr(base.size() + 1));
}

Package::Package(const QString& path, const QString& shownName)
    : m_shown(shownName)
{
    int error = 0;
    // Without flags libzip does not create a missing archive; it reports an error instead.
    m_zip = zip_open(QFile::encodeName(path).constData(), 0, &error);
    if (!m_zip) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        // The text belongs to the error object and has to be copied before zip_error_fini().
        const QString text = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        fail(75, QStringLiteral("The workbook '%1' cannot be opened: %2.").arg(shownName, text));
    }
}

Package::~Package()
{
    // Still set when commit() was not reached or failed. Discarding frees the handle and leaves
    // the file on disk as it was.
    if (m_zip)
        zip_discard(m_zip);
}

bool Package::has(const std::string& part) const
{
    return m_pending.count(part) || zip_name_locate(m_zip, part.c_str(), 0) >= 0;
}

QByteArray Package::read(const std::string& part) const
{
    if (const auto it = m_pending.find(part); it != m_pending.end() && it->second.file.isEmpty())
        return it->second.bytes;
    zip_stat_t st;
    zip_stat_init(&st);
    // The size must be known, because it sets the length of the buffer and is the measure of a
    // complete read below.
    if (zip_stat(m_zip, part.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        fail(75, QStringLiteral("The workbook has no part '%1'.").arg(QString::fromStdString(part)));
    zip_file_t* f = zip_fopen(m_zip, part.c_str(), 0);
    if (!f)
        failZip(m_zip, QStringLiteral("The part '%1' cannot be read").arg(QString::fromStdString(part)));
    QByteArray out(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t n = zip_fread(f, out.data(), st.size);
    zip_fclose(f);
    if (n != zip_int64_t(st.size))
        fail(75, QStringLiteral("The part '%1' cannot be read.").arg(QString::fromStdString(part)));
    return out;
}

void Package::write(const std::string& part, QByteArray bytes, bool fast)
{
    // A second write to the same part replaces the first, whether that was queued as bytes or as a
    // file.
    m_pending[part] = Pending{std::move(bytes), {}, fast};
}

void Package::writeFile(const std::string& part, const QString& file, bool fast)
{
    // Only the path is kept. The file must stay in place until commit() returns, because libzip
    // reads it while closing the archive.
    m_pending[part] = Pending{{}, file, fast};
}

void Package::add(const std::string& part, const Pending& p)
{
    // The 0 at the end of the buffer call tells libzip not to free the bytes, which m_pending
    // owns. For a file, 0 and -1 mean from its start to its end.
    zip_source_t* src = p.file.isEmpty()
        ? zip_source_buffer(m_zip, p.bytes.constData(), zip_uint64_t(p.bytes.size()), 0)
        : zip_source_file(m_zip, QFile::encodeName(p.file).constData(), 0, -1);
    if (!src)
        failZip(m_zip, QStringLiteral("The part '%1' cannot be added").arg(QString::fromStdString(part)));
    const zip_int64_t index = zip_file_add(m_zip, part.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // The archive takes over the source only when the add succeeds; after a failure it must be
        // freed here.
        zip_source_free(src);
        failZip(m_zip, QStringLiteral("The part '%1' cannot be added").arg(QString::fromStdString(part)));
    }
    // Level 1 is the fastest deflate; 0 leaves the level to the library's default.
    zip_set_file_compression(m_zip, zip_uint64_t(index), ZIP_CM_DEFLATE, p.fast ? 1 : 0);
}

std::vector<Relationship> Package::relationships(const std::string& part) const
{
    std::vector<Relationship> out;
    const std::string rels = relsPartOf(part);
    if (!has(rels))
        return out;
    const Doc doc(read(rels), rels);
    const std::string folder = folderOf(part);
    for (xmlNode* n = doc.root()->children; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE || xmlStrcmp(n->name, X("Relationship")) != 0)
            continue;
        Relationship r{attr(n, "Id"), attr(n, "Type"), {}};
        // An external target is not a part name, so it is not resolved; its entry is still
        // returned, with an empty target.
        if (attr(n, "TargetMode") != "External")
            r.target = resolve(folder, attr(n, "Target"));
        out.push_back(std::move(r));
    }
    return out;
}

std::string Package::addRelationship(const std::string& part, const char* type, const std::string& target)
{
    const std::string rels = relsPartOf(part);
    std::unique_ptr<Doc> doc;
    if (has(rels)) {
        doc = std::make_unique<Doc>(read(rels), rels);
    } else {
        doc = std::make_unique<Doc>(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                                               "<Relationships xmlns=\"")
                                        + kRelsNs + "\"/>",
                                    rels);
    }
    // Finds the lowest free number: with rId1 and rId3 taken, the new id is rId2.
    int free = 1;
    for (;;) {
        bool used = false;
        const std::string id = "rId" + std::to_string(free);
        for (xmlNode* n = doc->root()->children; n && !used; n = n->next)
            used = n->type == XML_ELEMENT_NODE && attr(n, "Id") == id;
        if (!used)
            break;
        ++free;
    }
    const std::string id = "rId" + std::to_string(free);
    xmlNode* r = xmlNewChild(doc->root(), doc->root()->ns, X("Relationship"), nullptr);
    xmlNewProp(r, X("Id"), X(id.c_str()));
    xmlNewProp(r, X("Type"), X(type));
    // The target is written relative to the source part's folder, not to the "_rels" folder that
    // holds this XML, just as relationships() reads it.
    xmlNewProp(r, X("Target"), X(relativeTarget(part.empty() ? std::string("x") : part, target).c_str()));
    // Queued at once, so the next call sees this id as taken.
    write(rels, doc->bytes());
    return id;
}

void Package::addOverride(const std::string& part, const char* contentType)
{
    const Doc doc(read(kTypesPart), kTypesPart);
    // Content-type entries name a part with a leading slash, while the rest of this class uses
    // names without one.
    const std::string name = '/' + part;
    for (xmlNode* n = doc.root()->children; n;) {
        // Fetched first, because the node may be freed before the loop moves on.
        xmlNode* next = n->next;
        if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, X("Override")) == 0 && attr(n, "PartName") == name) {
            xmlUnlinkNode(n);   // a stale entry gives way
            xmlFreeNode(n);
        }
        n = next;
    }
    xmlNode* o = xmlNewChild(doc.root(), doc.root()->ns, X("Override"), nullptr);
    xmlNewProp(o, X("PartName"), X(name.c_str()));
    xmlNewProp(o, X("ContentType"), X(contentType));
    write(kTypesPart, doc.bytes());
}

std::string Package::freeName(const std::string& folder, const std::string& stem) const
{
    // Queued parts count as taken, but a returned name is not reserved. Write the part before
    // asking again, or the same name comes back.
    for (int i = 1;; ++i) {
        const std::string name = (folder.empty() ? "" : folder + '/') + stem + std::to_string(i) + ".xml";
        if (!has(name))
            return name;
    }
}

void Package::commit()
{
    for (const auto& [part, pending] : m_pending)
        add(part, pending);   // the buffers stay in m_pending until the archive is closed
    // The real writing happens here, so a full disk or a locked folder shows up at this point and
    // not in add().
    if (zip_close(m_zip) != 0) {
        zip_error_t* e = zip_get_error(m_zip);
        // Only a system error carries an errno for failWrite(); other errors are told in libzip's
        // own words.
        if (zip_error_system_type(e) == ZIP_ET_SYS)
            failWrite(m_shown, zip_error_code_system(e));
        failZip(m_zip, QStringLiteral("The workbook '%1' cannot be written").arg(m_shown));
    }
    // A successful close has freed the handle, so the destructor must not discard it again.
    m_zip = nullptr;
    m_pending.clear();
}

} // namespace spreadsheet::detail
