#pragma once

#include <QString>
#include <QUuid>

// The identity of the control, fixed once: hosts bind to the class and to
// both interfaces by these (the demo host holds them too). The control's
// class information carries the same values.
namespace tessera {

inline const QString kProgId = QStringLiteral("Orv.Tessera");
// The component library's name: the source of the runtime's own errors
// (overflow, duplicate key...) raised inside it, and the default title of
// its untitled boxes.
inline const QString kComponentName = QStringLiteral("BrennicTessera");
inline const QUuid kClassId{"{8ca1f664-75ac-4435-b8e0-2f3f2d5f749a}"};            // Tessera
inline const QUuid kInterfaceId{"{8dcfdefa-277a-43d3-9892-bab016e01b8f}"};        // _Tessera
inline const QUuid kEventInterfaceId{"{f39264dd-360a-421c-81d6-14071f058986}"};   // __Tessera
inline const QUuid kTypeLibraryId{"{2f07d15d-5036-4bd1-ad2a-7516b93a4700}"};      // Orv
inline const QUuid kConnectionPageId{"{b3803acb-b13b-4bab-931a-bd4da16ac272}"};   // the page OrvConnection
inline const QUuid kTableCollectionClassId{"{bb81a0d7-02d0-4030-971e-93b0b1518f7c}"};      // clsTableCollection
inline const QUuid kTableCollectionInterfaceId{"{b3b83941-735e-437f-9e4f-8cd24625b8d3}"};  // _clsTableCollection

} // namespace tessera
