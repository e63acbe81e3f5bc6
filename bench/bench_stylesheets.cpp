// Pages per second of each built-in stylesheet on one
// invoice, transform only: the document is parsed once and each stylesheet is
// compiled on its first use, as in the program.
//
//   bench_stylesheets [invoice.xml]   (default: the complete test invoice)

#include <QCoreApplication>
#include <QFile>
#include <chrono>
#include <cstdio>

#include "shell/app.h"
#include "viewer/decoding/xml.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // The fixtures macro must expand to a string literal, as it is joined to the rest of the path
    // at compile time.
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : QStringLiteral(BRUVALLINA_FIXTURES "/stylesheets/fattura_completa.xml");
    XmlDocument invoice;
    try {
        invoice.LoadXmlFile(path);
    } catch (const XmlException& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(e.Message()));
        return 1;
    }
    std::printf("invoice: %s\n", qPrintable(path));

    // The table holds addresses only, so the texts must outlive it.
    const std::pair<const char*, const QByteArray*> sheets[] = {
        {"Standard", &App::kFoglioDiStileXSL_originaleTivendo()},
        {"AssoSoftware", &App::kFoglioDiStileXSL_assoSoftware()},
        {"Ministeriale", &App::kFoglioDiStileXSL_ministeriale()},
    };
    using Clock = std::chrono::steady_clock;
    for (const auto& [name, text] : sheets) {
        // One missing stylesheet ends the whole benchmark with status 1, and the sheets after it
        // are not tried.
        if (text->isEmpty()) {
            std::fprintf(stderr, "%s: the stylesheet was not found beside the program\n", name);
            return 1;
        }
        // The first transform is timed by itself, which keeps the cost of compiling out of the
        // rate measured below.
        const auto compileStart = Clock::now();
        const qsizetype size = invoice.Transform(*text).size();  // compiles it
        const double firstMs = std::chrono::duration<double, std::milli>(Clock::now() - compileStart).count();
        if (size == 0) {
            std::fprintf(stderr, "%s: the transform gave no page\n", name);
            return 1;
        }
        for (int i = 0; i < 20; ++i)  // warm up
            invoice.Transform(*text);

        int pages = 0;
        const auto start = Clock::now();
        auto elapsed = Clock::duration::zero();
        // Runs whole batches of 50 until at least two seconds have passed, reading the clock once
        // per batch. The time is taken after the pages are counted, so both cover the same work.
        while (elapsed < std::chrono::seconds(2)) {
            for (int i = 0; i < 50; ++i)
                invoice.Transform(*text);
            pages += 50;
            elapsed = Clock::now() - start;
        }
        // For example, 4000 pages in 2.0 s print as 2000 pages/s and 0.500 ms per page.
        const double seconds = std::chrono::duration<double>(elapsed).count();
        std::printf("%-13s %8.0f pages/s  %6.3f ms per page  (first, with compiling: %.2f ms; page %lld characters)\n",
                    name, pages / seconds, 1000.0 * seconds / pages, firstMs, static_cast<long long>(size));
    }
    return 0;
}
