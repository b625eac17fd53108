/*
 * Runs the program body and turns any exception escaping it into one ERROR log entry and a failure
 * status; a body that returns normally keeps its own status.
 */
#include "ExceptionGuard.h"

#include "Logger.h"

#include <cstdlib>
#include <stdexcept>

int runWithExceptionGuard(const std::function<int()> &body) {
    // The most specific kinds come first: each catch takes its kind and every kind
    // derived from it.
    try {
        return body();
    } catch (const std::invalid_argument &e) {
        LOG_ERROR("Invalid argument exception thrown! message:'%s'", e.what());
    } catch (const std::length_error &e) {
        LOG_ERROR("Length error thrown! message:'%s'", e.what());
    } catch (const std::out_of_range &e) {
        LOG_ERROR("Out of range exception thrown! message:'%s'", e.what());
    } catch (const std::logic_error &e) {
        LOG_ERROR("Logic error thrown! message:'%s'", e.what());
    } catch (const std::runtime_error &e) {
        LOG_ERROR("Runtime error thrown! message:'%s'", e.what());
    } catch (const std::exception &e) {
        LOG_ERROR("Exception thrown! message:'%s'", e.what());
    } catch (...) {
        LOG_ERROR("Unknown exception thrown!");
    }
    // Reached only after a catch, so every logged exception ends in EXIT_FAILURE.
    return EXIT_FAILURE;
}
