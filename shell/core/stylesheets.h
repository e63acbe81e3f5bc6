#pragma once

#include <QByteArray>
#include <QString>

// The three built-in stylesheets an invoice is shown with, read once from the
// resources folder (empty when a file is missing: the page then stays blank).
namespace Stylesheets {

enum class Kind { Standard, Ministeriale, AssoSoftware };

const QByteArray& text(Kind kind);

// The stylesheet a name of the main window's pop-up stands for:
// "Ministeriale", "AssoSoftware", and Standard for any other name.
Kind named(const QString& name);

}  // namespace Stylesheets
