// Bytes from outside the engine (an HTTP body, a script file) made into script text.
// Duktape takes a pushed C string as its own internal encoding: a leading 0xFF or 0x82
// byte turns the value into a hidden Symbol, and a NUL ends it early. Everything that
// hands outside bytes to scripts goes through here instead.
#pragma once

#include <duktape.h>

#include <cstddef>
#include <string>

// The bytes read as UTF-8 with the whole length kept, NUL included: every ill-formed
// sequence becomes U+FFFD (one per maximal ill-formed subpart, as browsers decode), and
// characters beyond U+FFFF become the surrogate pair a script string holds for them.
// `replaced`, when given, receives how many replacements were made.
std::string toScriptText(const char *bytes, size_t length, size_t *replaced = nullptr);

// Pushes the bytes as a script string, decoded as toScriptText does.
void pushScriptText(duk_context *ctx, const char *bytes, size_t length, size_t *replaced = nullptr);
