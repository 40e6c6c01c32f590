#pragma once

#include <domain/config/dcruniversal.h>

#include <QCoreApplication>
#include <QDir>

// The key settings lie beside the program, which only an application object can tell.
inline void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "lzl_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

inline const Lzl::DCRUniversal &shippedRepo()
{
    ensureApplication();
    static const Lzl::DCRUniversal repo(QDir(Lzl::DCRUniversal::shippedFolder()),
                                        Lzl::DCRUniversal::shippedFnams());
    return repo;
}
