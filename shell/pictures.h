#pragma once

#include <QPixmap>

// Pictures of the resources folder, each read once on first use and shared.
// A picture that cannot be loaded is a null pixmap, and is tried again at the
// next call, so a file put in place later is picked up.
namespace Pictures {

QPixmap help_24();
QPixmap help_16();
QPixmap Ostrevinicon128();
QPixmap apps_16();
QPixmap message_KO();
QPixmap message_Warning();
QPixmap message_OK();
QPixmap save_24();
QPixmap portaaperta_16();
QPixmap save_16();
QPixmap print_16();
QPixmap prefs_16();
QPixmap ref_24();
QPixmap foldr_24();
QPixmap srch_24();
QPixmap cal_24();
QPixmap PayPal();
QPixmap print_24();
QPixmap trash_24();

}  // namespace Pictures
