#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

typedef struct zip zip_t;
typedef struct _xmlNode xmlNode;
typedef struct _xmlDoc xmlDoc;

// An .xlsx package opened for adding parts: every part is found through the
// relationships, as the packaging rules ask; only "[Content_Types].xml" and
// the package's own "_rels/.rels" have fixed names.
namespace spreadsheet::detail {

struct Relationship {
    std::string id;
    std::string type;
    std::string target;   // the part's name inside the package ("xl/workbook.xml"); "" for an external one
};

namespace reltype {
inline constexpr const char* officeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr const char* worksheet = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
inline constexpr const char* pivotCacheDefinition =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/pivotCacheDefinition";
inline constexpr const char* pivotCacheRecords =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/pivotCacheRecords";
inline constexpr const char* pivotTable = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/pivotTable";
} // namespace reltype

class Package {
public:
    // shownName is what failures call the workbook. Throws core::RuntimeError.
    Package(const QString& path, const QString& shownName);
    ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    bool has(const std::string& part) const;
    QByteArray read(const std::string& part) const;   // throws when missing
    // Adds the part, or replaces it; fast compresses quickly, for large parts.
    void write(const std::string& part, QByteArray bytes, bool fast = false);
    void writeFile(const std::string& part, const QString& file, bool fast = false);

    // The relationships of a part ("" for the package itself).
    std::vector<Relationship> relationships(const std::string& part) const;
    // Adds one; its id, unique among that part's relationships.
    std::string addRelationship(const std::string& part, const char* type, const std::string& target);
    // The content type of the part given by its name.
    void addOverride(const std::string& part, const char* contentType);
    // A name "folder/stemN.xml" no part has yet.
    std::string freeName(const std::string& folder, const std::string& stem) const;

    void commit();   // writes the package; throws core::RuntimeError

private:
    struct Pending {
        QByteArray bytes;
        QString file;   // the bytes are in this file instead
        bool fast = false;
    };
    void add(const std::string& part, const Pending& p);

    zip_t* m_zip = nullptr;
    QString m_shown;
    std::map<std::string, Pending> m_pending;   // parts written, added to the archive at commit
};

// An attribute of an element, "" when it has none; ns, when given, is the
// attribute's namespace.
std::string attr(xmlNode* node, const char* name, const char* ns = nullptr);
// A part's XML as the package stores it, in UTF-8.
QByteArray xmlBytes(xmlDoc* doc);

// The folder of a part, "" at the top ("xl/workbook.xml" gives "xl").
std::string folderOf(const std::string& part);
// A target for a relationship from one part to another, relative to the first's folder.
std::string relativeTarget(const std::string& from, const std::string& to);

} // namespace spreadsheet::detail
