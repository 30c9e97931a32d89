/*
 * A table model for two flat lists, the browsers or the kinds of one browser; neither kind of list
 * has child rows. The model keeps no rows of its own: `rows_` is called on every row count and
 * every node lookup, so it shows whatever list the callback gives at that moment. A browsers list
 * has two columns and a kinds list has three, and a browser row's icon is looked up once per key
 * and then kept in `icons_`.
 */
#include "internet/BrowserTableModel.h"

#include "platform/Bundle.h"
#include "platform/DisplayPath.h"

#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>

BrowserTableModel::BrowserTableModel(Rows kind, std::function<const BrowserList *()> rows, QObject *parent)
    : ListTableModel(kind == Rows::Browsers ? QStringList{QString(), tr("Browser")}
                                            : QStringList{QString(), tr("Name"), tr("Size")},
                     parent),
      kind_(kind),
      rows_(std::move(rows))
{
}

int BrowserTableModel::rowCount(const QModelIndex &parent) const
{
    const BrowserList *rows = rows_();
    // Rows exist only at the top level, and a null list counts as zero rows.
    return parent.isValid() || !rows ? 0 : int(rows->size());
}

BrowserNode *BrowserTableModel::node(int row) const
{
    const BrowserList *rows = rows_();
    // Out-of-range rows and a null list give null, so `data` can be asked about any index.
    return rows && row >= 0 && row < int(rows->size()) ? (*rows)[size_t(row)].get() : nullptr;
}

QString BrowserTableModel::checkImage(int32_t state)
{
    switch (state) {
    case 0:
        return "checkbox-unsel";
    case 1:
        return "checkbox-checked";
    case 2:
        return "checkbox-halfchecked";
    default:
        return {};
    }
}

QString BrowserTableModel::listedName(const QString &name)
{
    // The copy is needed because `replace` changes the string in place. For example, "Safari.app"
    // becomes "Safari ".
    return QString(name).replace(".app", " ");
}

// The desktop entry's icon from the icon theme or its own file, the file manager's icon of
// an .app folder, else the program's generic one.
QIcon BrowserTableModel::browserIcon(const BrowserNode &browser) const
{
    // A browser without an icon name is keyed by the display form of its program path, so two
    // browsers with the same key share one cached icon.
    const QString key = browser.appIcon.isEmpty() ? platform::displayPath(browser.appPath) : browser.appIcon;
    if (const auto found = icons_.constFind(key); found != icons_.cend())
        return *found;
    QIcon icon;
    if (browser.appIcon.isEmpty())
        icon = QFileIconProvider().icon(QFileInfo(key));
    else
        icon = QFileInfo(key).isAbsolute() ? QIcon(key) : QIcon::fromTheme(key);
    // The fallback is cached too, so a name that finds no icon is not looked up again.
    if (icon.isNull())
        icon = QIcon(platform::Bundle::image("icon_app"));
    return *icons_.insert(key, icon);
}

QVariant BrowserTableModel::data(const QModelIndex &index, int role) const
{
    const BrowserNode *row = index.isValid() ? node(index.row()) : nullptr;
    if (!row)
        return {};
    const bool browsers = kind_ == Rows::Browsers;
    switch (index.column()) {
    case Select:
        if (role == Qt::DecorationRole)
            return checkImage(browsers || row->isSelect == 0 || row->isSelect == 1 ? row->isSelect : -1);
        break;
    case Name:
        if (role == Qt::DisplayRole)
            return browsers ? listedName(row->name) : row->name;
        if (role == Qt::DecorationRole)
            return browsers ? QVariant(browserIcon(*row))
                            : (row->iconName.isEmpty() ? QVariant() : QVariant(platform::Bundle::image(row->iconName)));
        break;
    case Size:
        // Only kind rows have a size; a browsers list has no third column.
        if (role == Qt::DisplayRole && !browsers)
            return row->size;
        break;
    }
    return {};
}
