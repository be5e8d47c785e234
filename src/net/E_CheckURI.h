#pragma once

// The addresses the internet check can fetch.
enum class E_CheckURI : int {
    Google = 0,
};
