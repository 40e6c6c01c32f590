#include <app/core/validators.h>

#include <gtest/gtest.h>

namespace {

struct ValidatorCase
{
    const char *input;
    QValidator::State expected;
};

template<typename Validator>
void checkCases(Validator &validator, std::initializer_list<ValidatorCase> cases)
{
    for (const ValidatorCase &c : cases) {
        SCOPED_TRACE(c.input);
        QString text = QString::fromUtf8(c.input);
        int pos = 0;
        EXPECT_EQ(validator.validate(text, pos), c.expected);
        EXPECT_EQ(text, QString::fromUtf8(c.input)); // input is only read
    }
}

} // namespace

TEST(IpValidator, readsMaskedAndZeroPaddedAddresses)
{
    Lzk::IpValidator validator;
    checkCases(validator,
               {{"192.168.1.___", QValidator::Acceptable},
                {"___.___.___.___", QValidator::Intermediate},
                {"010.000.000.001", QValidator::Acceptable},
                {"192.168.1_.1__", QValidator::Acceptable},
                {"256.1.1.1", QValidator::Invalid},
                {"abc", QValidator::Invalid},
                {"", QValidator::Invalid}});
}

TEST(NetmaskValidator, acceptsContiguousMasksOfOneToThirtyBits)
{
    Lzk::NetmaskValidator validator;
    checkCases(validator,
               {{"255.255.255.0", QValidator::Acceptable},
                {"128.0.0.0", QValidator::Acceptable},
                {"255.255.255.252", QValidator::Acceptable},
                {"255.255.255.254", QValidator::Intermediate},
                {"255.255.255.255", QValidator::Intermediate},
                {"0.0.0.0", QValidator::Intermediate},
                {"255.0.255.0", QValidator::Intermediate},
                {"255.255.255.___", QValidator::Acceptable},
                {"mask", QValidator::Invalid}});
}

TEST(NameValidator, limitsLengthAndLatin1)
{
    Lzk::NameValidator validator;
    const QByteArray of31(31, 'a');
    const QByteArray of32(32, 'a');
    checkCases(validator,
               {{"", QValidator::Intermediate},
                {of31.constData(), QValidator::Acceptable},
                {of32.constData(), QValidator::Invalid},
                {"Amp \u20ac", QValidator::Invalid},
                {"Amp \u00e9", QValidator::Acceptable}});
}

TEST(NameValidator, fixupReplacesForeignCharactersAndShortensLongNames)
{
    Lzk::NameValidator validator;
    QString foreign = QStringLiteral("Amp \u20ac1");
    validator.fixup(foreign);
    EXPECT_EQ(foreign, QStringLiteral("Amp ?1"));

    QString longName = QStringLiteral("  A   very long    name  ");
    Lzk::NameValidator::fixupName(longName, 10);
    EXPECT_EQ(longName, QStringLiteral("A very lo"));
}

TEST(NameValidator, changingTheMaximumLengthNotifiesOnce)
{
    Lzk::NameValidator validator;
    int changes = 0;
    QObject::connect(&validator, &QValidator::changed, [&changes] { ++changes; });
    validator.setMaxLength(19);
    validator.setMaxLength(19);
    EXPECT_EQ(changes, 1);
    QString name = QString(19, QLatin1Char('x'));
    int pos = 0;
    EXPECT_EQ(validator.validate(name, pos), QValidator::Invalid);
}

TEST(NormalizeIpv4, dropsLeadingZerosOfValidAddressesOnly)
{
    EXPECT_EQ(Lzk::normalizeIpv4(QStringLiteral("192.168.001.010")), QStringLiteral("192.168.1.10"));
    EXPECT_EQ(Lzk::normalizeIpv4(QStringLiteral("256.001.1.1")), QStringLiteral("256.001.1.1"));
    EXPECT_EQ(Lzk::normalizeIpv4(QStringLiteral("host")), QStringLiteral("host"));
}
