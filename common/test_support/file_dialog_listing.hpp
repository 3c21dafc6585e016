#pragma once
// Test helper: the names a Qt (non-native) file dialog lists as selectable
// under its current filter, sorted.

#include <QAbstractItemModel>
#include <QFileDialog>
#include <QListView>
#include <QStringList>

namespace testsupport {

inline QStringList listedFileNames(const QFileDialog& dialog) {
    QStringList names;
    const auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    if (view == nullptr) return names;
    const QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
        const QModelIndex index = model->index(r, 0, view->rootIndex());
        if (model->flags(index) & Qt::ItemIsEnabled) names << index.data().toString();
    }
    names.sort();
    return names;
}

}  // namespace testsupport
