// Shows the four editing dialogs on a real display, each over a model with
// a few entries, and saves a picture of each for a person to look at (run
// under xvfb-run).
#include "control/KelGlobalDeclarations.h"
#include "dialogs/frmCalcFields.h"
#include "dialogs/frmCriteriaBuilder.h"
#include "dialogs/frmFieldOrder.h"
#include "dialogs/frmTableJoinTypes.h"
#include "platform/forms/RichTextBox.h"
#include "querymodel/QueryModel.h"
#include "querymodel/tests/FakeBuilderWindow.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QTimer>

namespace {

// Values are given as UTF-8 text and stored as strings; a column not named gets no value here.
void addRow(const ado::RecordsetPtr& rs, std::initializer_list<std::pair<const char*, const char*>> cells)
{
    rs->addNew();
    for (const auto& [name, value] : cells)
        rs->setValue(QString::fromUtf8(name), QString::fromUtf8(value));
    rs->update();
}

} // namespace

// Builds the model by hand, opens the dialogs side by side without blocking, and takes the
// pictures from a timer once the event loop runs. The forms live on main's stack, so what the
// timer captures by reference is still there when it fires.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The pictures go to the folder given as first argument or else the current one; it has to
    // exist, since save() creates no folders.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    KelGlobalDeclarations& k = kel();
    FakeBuilderWindow w;
    querymodel::LoadQueryModel(w);
    k.sRunTimeControlCaption = QStringLiteral("BrennicDevelopment Tessera V1.2");
    k.sDatabaseProvider = QStringLiteral("MS Access");
    k.colQueryFields = std::make_unique<core::Collection>();
    for (const char* f : {"[Orders].[OrderID]", "[Orders].[Freight]", "[Orders].[OrderDate]", "[Customers].[City]"})
        k.colQueryFields->add(QString::fromLatin1(f));
    // The alias is entered twice, here and in rsAlias, where the row's FieldName repeats the
    // grouped expression. The City row has no alias and so no rsAlias row.
    addRow(k.rsGroupBy, {{"FieldName", "[Orders].[Freight]"}, {"GroupBy", "SUM([Orders].[Freight])"},
                         {"FieldAlias", "SUMOFFreight"}, {"OutputYes/No", "YES"}});
    addRow(k.rsGroupBy, {{"FieldName", "[Customers].[City]"}, {"GroupBy", "[Customers].[City]"},
                         {"OutputYes/No", "YES"}});
    addRow(k.rsAlias, {{"FieldName", "SUM([Orders].[Freight])"}, {"Alias", "SUMOFFreight"},
                       {"RecordsetType", "rsGroupBy"}});
    addRow(k.rsCalcFields, {{"CalcField", "SUM([Orders].[Freight])/2"}, {"Alias", "HalfFreight"},
                            {"OutputYes/No", "YES"}});
    addRow(k.rsAlias, {{"FieldName", "SUM([Orders].[Freight])/2"}, {"Alias", "HalfFreight"},
                       {"RecordsetType", "rsCalcFields"}});

    k.sCriteriaText = QStringLiteral("BETWEEN 10 AND 20");
    frmCriteriaBuilder keypad;
    keypad.show();
    frmCalcFields calc;
    calc.txtCriteria->setText(QStringLiteral(" LEFT([Customers].[City], 3)"));
    calc.lstCalcFields->setCurrentRow(1);
    calc.show();
    // sEditMode is a single shared value, so it is set just before each frmFieldOrder is built:
    // "Group" for the first, "Calc" for the second.
    k.sEditMode = QStringLiteral("Group");
    frmFieldOrder order;
    order.run([&order] { order.presenter().selectEntry(0); });
    order.show();
    k.sEditMode = QStringLiteral("Calc");
    frmFieldOrder calcOrder;
    calcOrder.run([&calcOrder] { calcOrder.presenter().selectEntry(0); });
    calcOrder.show();
    frmTableJoinTypes joins;
    joins.show();
    // Half a second in the event loop gives the windows time to be laid out and painted before
    // grab(); the timer can't fire until exec() below runs.
    QTimer::singleShot(500, [&] {
        keypad.grab().save(out + QStringLiteral("/criteria-keypad.png"));
        calc.grab().save(out + QStringLiteral("/calculated-fields.png"));
        order.grab().save(out + QStringLiteral("/field-order.png"));
        calcOrder.grab().save(out + QStringLiteral("/field-order-calc.png"));
        joins.grab().save(out + QStringLiteral("/join-types.png"));
        app.quit();
    });
    return app.exec();
}
