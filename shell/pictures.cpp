/*
 * Loads a picture from the resources folder at the first call of its accessor and hands out shared
 * copies of it afterwards. One macro writes the accessors; each owns a static pixmap and passes it
 * to a common loader, which also lists its address. A post routine walks that list and empties the
 * pixmaps while the application object is being destroyed.
 */
#include "shell/pictures.h"

#include <QCoreApplication>
#include <QList>

#include "shell/core/paths.h"

namespace Pictures {

namespace {

// Caches must go before the application object: a pixmap outliving it is an error.
QList<QPixmap*>& caches() {
    static QList<QPixmap*> list;
    return list;
}

void dropCaches() {
    for (QPixmap* cache : caches())
        *cache = QPixmap();
}

QPixmap cached(QPixmap& cache, const char* fileName) {
    if (!cache.isNull())
        return cache;
    // The list is empty only before the first picture is registered, so the routine is added once.
    if (caches().isEmpty())
        qAddPostRoutine(dropCaches);
    // A picture that failed to load comes through here again at its next call; without this test
    // its address would be listed once for each try.
    if (!caches().contains(&cache))
        caches().append(&cache);
    // No format is given: the one file without an extension is read by content.
    QPixmap picture(Paths::resource(QStringLiteral("pictures/") + QString::fromUtf8(fileName)));
    if (!picture.isNull())
        cache = picture;
    return picture;
}

}  // namespace

#define BRUVALLINA_PICTURE(accessor, file) \
    QPixmap accessor() {                   \
        static QPixmap cache;              \
        return cached(cache, file);        \
    }

BRUVALLINA_PICTURE(help_24, "help_24.png")
BRUVALLINA_PICTURE(help_16, "help_16.png")
BRUVALLINA_PICTURE(Ostrevinicon128, "Ostrevin-icon-128.jpg")
BRUVALLINA_PICTURE(apps_16, "apps_16.png")
BRUVALLINA_PICTURE(message_KO, "Cancel__Red.png")
BRUVALLINA_PICTURE(message_Warning, "Warning_Triangle.png")
BRUVALLINA_PICTURE(message_OK, "Checked_Shield_Green.png")
BRUVALLINA_PICTURE(save_24, "save_24.png")
BRUVALLINA_PICTURE(portaaperta_16, "portaaperta_16.png")
BRUVALLINA_PICTURE(save_16, "save_16.png")
BRUVALLINA_PICTURE(print_16, "print_16.png")
BRUVALLINA_PICTURE(prefs_16, "prefs_16.png")
BRUVALLINA_PICTURE(ref_24, "ref_24.png")
BRUVALLINA_PICTURE(foldr_24, "foldr_24.png")
BRUVALLINA_PICTURE(srch_24, "srch_24.png")
BRUVALLINA_PICTURE(cal_24, "cal_24.png")
BRUVALLINA_PICTURE(PayPal, "PayPal")
BRUVALLINA_PICTURE(print_24, "print_24.png")
BRUVALLINA_PICTURE(trash_24, "trash_24.png")

#undef BRUVALLINA_PICTURE

}  // namespace Pictures
