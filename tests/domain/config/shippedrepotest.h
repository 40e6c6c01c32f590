#pragma once

#include <domain/config/dcruniversal.h>

#include <gtest/gtest.h>

// Start-up is not free; one repository of the shipped definitions serves every test of a
// suite that only reads it.
class ShippedRepoTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_repo = new Lzl::DCRUniversal(QDir(Lzl::DCRUniversal::shippedFolder()),
                                       Lzl::DCRUniversal::shippedFnams());
    }
    static void TearDownTestSuite()
    {
        delete s_repo;
        s_repo = nullptr;
    }

    static inline Lzl::DCRUniversal *s_repo = nullptr;
};
