/*
 * Runs SecretRedactor::Redact over a table of texts and compares each result byte for byte with
 * the form that may be logged. The rows mix whole JSON, cut JSON and text that is not JSON, so
 * spacing, key order and escapes outside a secret value have to come through as they were.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/SecretRedactor.h"

using Tessory::Networking::SecretRedactor;

TEST(SecretRedactorTest, SecretValuesAreMaskedAndEveryOtherByteKept) {
    struct Case {
        const char* text;
        const char* logged;
    };
    const Case cases[] = {
        {R"({"response":"user_register","request_id":"1","user_id":7,"access_token":"5f3a"})",
         R"({"response":"user_register","request_id":"1","user_id":7,"access_token":"***"})"},
        {R"({"request":"user_auth","user_id":7,"access_token":"a\"b\\","app_version":"1"})",
         R"({"request":"user_auth","user_id":7,"access_token":"***","app_version":"1"})"},
        {R"({ "access_token" : "x" , "n" : 1 })", R"({ "access_token" : "***" , "n" : 1 })"},
        {R"({"access\u005ftoken":"x"})", R"({"access\u005ftoken":"***"})"},
        {R"({"refreshToken":123,"Password":null,"client_secret":{"a":"b"},"list":["x"]})",
         R"({"refreshToken":***,"Password":***,"client_secret":***,"list":["x"]})"},
        {R"({"user":{"access_token":"x"},"token_count_text":"access_token"})",
         R"({"user":{"access_token":"***"},"token_count_text":"***"})"},
        // Cut texts: what is there of the secret is hidden.
        {R"({"response":"user_register","access_token":"5f3a)",
         R"({"response":"user_register","access_token":"***")"},
        {R"({"access_token":)", R"({"access_token":)"},
        {R"({"access_token)", R"({"access_token)"},
        // No secret: unchanged, whatever the text.
        {R"({"response":"user_auth","request_id":"-1"})", R"({"response":"user_auth","request_id":"-1"})"},
        {R"(["access_token","x"])", R"(["access_token","x"])"},
        {"not json at all", "not json at all"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SecretRedactor::Redact(c.text), c.logged) << c.text;
    }
}
