// SPDX-License-Identifier: GPL-3.0-or-later
// libusb-1.0 asynchronous transfers and event handling: transfers wait in flight until an event
// call runs them, OUT and control first so that IN finds the answers, and their callbacks run
// outside the lock.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "usb1_export.h"
#include "usb1_state.h"

using vantrel::sim::UsbProbe;
using vantrel::sim::usb1::Clock;
using vantrel::sim::usb1::InFlight;
using vantrel::sim::usb1::State;
using vantrel::sim::usb1::state;
using vantrel::sim::usb1::statusOf;

namespace {

constexpr auto kDefaultEventTimeout = std::chrono::seconds(60);  // libusb_handle_events waits that long

bool isIn(const libusb_transfer *t) {
    return (t->endpoint & LIBUSB_ENDPOINT_IN) != 0;
}

void complete(libusb_transfer *t, int result) {
    t->status = statusOf(result);
    t->actual_length = std::max(result, 0);
    if (t->status == LIBUSB_TRANSFER_COMPLETED && (t->flags & LIBUSB_TRANSFER_SHORT_NOT_OK) &&
        t->actual_length < t->length)
        t->status = LIBUSB_TRANSFER_ERROR;
}

// Runs one transfer now; or, for an IN transfer to a chip with nothing to send before its
// latency timer ran out, tells when to try again.
std::optional<Clock::time_point> run(InFlight &f, Clock::time_point now) {
    libusb_transfer *t = f.transfer;
    if (f.cancelled) {
        t->status = LIBUSB_TRANSFER_CANCELLED;
        t->actual_length = 0;
        return std::nullopt;
    }
    libusb_device_handle *h = t->dev_handle;
    if (!state().handles.count(h)) {
        complete(t, LIBUSB_ERROR_NO_DEVICE);
        return std::nullopt;
    }
    if (t->type == LIBUSB_TRANSFER_TYPE_CONTROL) {
        const auto *setup = reinterpret_cast<const libusb_control_setup *>(t->buffer);
        const int size = std::min<int>(libusb_le16_to_cpu(setup->wLength), t->length - LIBUSB_CONTROL_SETUP_SIZE);
        complete(t, state().control(h, setup->bmRequestType, setup->bRequest, libusb_le16_to_cpu(setup->wValue),
                                    libusb_le16_to_cpu(setup->wIndex), t->buffer + LIBUSB_CONTROL_SETUP_SIZE, size));
        return std::nullopt;
    }
    UsbProbe *probe = state().probeOf(h->dev);
    if (!probe) {
        complete(t, state().live(h->dev) ? LIBUSB_ERROR_NOT_FOUND : LIBUSB_ERROR_NO_DEVICE);
        return std::nullopt;
    }
    const int declared = State::endpointType(h->dev, t->endpoint);
    if ((t->type != LIBUSB_TRANSFER_TYPE_BULK && t->type != LIBUSB_TRANSFER_TYPE_INTERRUPT) ||
        (declared >= 0 && declared != t->type)) {
        complete(t, LIBUSB_ERROR_NOT_FOUND);
        return std::nullopt;
    }
    if (!isIn(t)) {
        complete(t, probe->transferOut(t->endpoint, t->buffer, t->length));
        return std::nullopt;
    }
    // A CMSIS-DAP probe's IN transfer waits in flight until an answer is there; an FTDI chip's
    // ends with its status-only packet when the latency timer runs out.
    const auto due = f.submitted + std::chrono::milliseconds(probe->idleWaitMs(t->endpoint));
    if (probe->waiting(t->endpoint) == 0 && probe->idleInWaitsForAnswer()) return now + std::chrono::seconds(1);
    if (probe->waiting(t->endpoint) == 0 && now < due) return due;
    complete(t, probe->transferIn(t->endpoint, t->buffer, t->length, nullptr));
    return std::nullopt;
}

// Takes every transfer that can finish now out of the flight, in the order they complete.
std::vector<libusb_transfer *> runDue(Clock::time_point now, Clock::time_point *nextDue) {
    std::vector<libusb_transfer *> done;
    auto &flight = state().inFlight;
    for (const bool inPass : {false, true}) {
        for (auto it = flight.begin(); it != flight.end();) {
            if (isIn(it->transfer) != inPass) {
                ++it;
            } else if (const auto due = run(*it, now)) {
                *nextDue = std::min(*nextDue, *due);
                ++it;
            } else {
                done.push_back(it->transfer);
                it = flight.erase(it);
            }
        }
    }
    return done;
}

void callBack(libusb_transfer *t) {
    if (t->callback) t->callback(t);
    if (t->flags & LIBUSB_TRANSFER_FREE_TRANSFER) libusb_free_transfer(t);
}

// One round of event handling: waits until a transfer can complete, `completed` is set, or the
// deadline passes; then runs the callbacks of what completed.
int handleEvents(Clock::time_point deadline, int *completed) {
    std::unique_lock<std::mutex> guard(state().lock);
    for (;;) {
        if (completed && *completed) return LIBUSB_SUCCESS;
        const auto now = Clock::now();
        auto nextDue = deadline;
        const auto done = runDue(now, &nextDue);
        if (!done.empty()) {
            guard.unlock();
            for (libusb_transfer *t : done) callBack(t);
            return LIBUSB_SUCCESS;
        }
        if (now >= deadline) return LIBUSB_SUCCESS;
        state().wake.wait_until(guard, nextDue);
        if (Clock::now() >= deadline) return LIBUSB_SUCCESS;
    }
}

Clock::time_point deadlineOf(const timeval *tv) {
    if (!tv) return Clock::now() + kDefaultEventTimeout;
    return Clock::now() + std::chrono::seconds(tv->tv_sec) + std::chrono::microseconds(tv->tv_usec);
}

}  // namespace

// The public record and room for its isochronous packet descriptors, zeroed as libusb does.
USB1_API libusb_transfer *LIBUSB_CALL libusb_alloc_transfer(int iso_packets) {
    if (iso_packets < 0) return nullptr;
    const size_t size =
        sizeof(libusb_transfer) + sizeof(libusb_iso_packet_descriptor) * static_cast<size_t>(iso_packets);
    void *memory = std::calloc(1, size);
    if (!memory) return nullptr;
    auto *t = static_cast<libusb_transfer *>(memory);
    t->num_iso_packets = iso_packets;
    return t;
}

USB1_API void LIBUSB_CALL libusb_free_transfer(libusb_transfer *transfer) {
    if (!transfer) return;
    if ((transfer->flags & LIBUSB_TRANSFER_FREE_BUFFER) && transfer->buffer) std::free(transfer->buffer);
    std::free(transfer);
}

USB1_API int LIBUSB_CALL libusb_submit_transfer(libusb_transfer *transfer) {
    if (!transfer) return LIBUSB_ERROR_INVALID_PARAM;
    std::lock_guard<std::mutex> guard(state().lock);
    auto &flight = state().inFlight;
    if (std::any_of(flight.begin(), flight.end(), [&](const InFlight &f) { return f.transfer == transfer; }))
        return LIBUSB_ERROR_BUSY;
    if (!state().handles.count(transfer->dev_handle)) return LIBUSB_ERROR_INVALID_PARAM;
    if (!state().live(transfer->dev_handle->dev)) return LIBUSB_ERROR_NO_DEVICE;
    if (transfer->type == LIBUSB_TRANSFER_TYPE_ISOCHRONOUS || transfer->type == LIBUSB_TRANSFER_TYPE_BULK_STREAM)
        return LIBUSB_ERROR_NOT_SUPPORTED;
    if (transfer->type == LIBUSB_TRANSFER_TYPE_CONTROL &&
        transfer->length < static_cast<int>(LIBUSB_CONTROL_SETUP_SIZE))
        return LIBUSB_ERROR_INVALID_PARAM;
    transfer->status = LIBUSB_TRANSFER_COMPLETED;
    transfer->actual_length = 0;
    flight.push_back({transfer, Clock::now()});
    state().wake.notify_all();
    return LIBUSB_SUCCESS;
}

USB1_API int LIBUSB_CALL libusb_cancel_transfer(libusb_transfer *transfer) {
    std::lock_guard<std::mutex> guard(state().lock);
    for (InFlight &f : state().inFlight)
        if (f.transfer == transfer && !f.cancelled) {
            f.cancelled = true;
            state().wake.notify_all();
            return LIBUSB_SUCCESS;
        }
    return LIBUSB_ERROR_NOT_FOUND;
}

USB1_API void LIBUSB_CALL libusb_transfer_set_stream_id(libusb_transfer *, uint32_t) {}

USB1_API uint32_t LIBUSB_CALL libusb_transfer_get_stream_id(libusb_transfer *) {
    return 0;
}

USB1_API int LIBUSB_CALL libusb_handle_events_timeout_completed(libusb_context *, struct timeval *tv, int *completed) {
    return handleEvents(deadlineOf(tv), completed);
}

USB1_API int LIBUSB_CALL libusb_handle_events_timeout(libusb_context *, struct timeval *tv) {
    return handleEvents(deadlineOf(tv), nullptr);
}

USB1_API int LIBUSB_CALL libusb_handle_events(libusb_context *) {
    return handleEvents(deadlineOf(nullptr), nullptr);
}

USB1_API int LIBUSB_CALL libusb_handle_events_completed(libusb_context *, int *completed) {
    return handleEvents(deadlineOf(nullptr), completed);
}

USB1_API int LIBUSB_CALL libusb_handle_events_locked(libusb_context *, struct timeval *tv) {
    return handleEvents(deadlineOf(tv), nullptr);
}

// One event handler is all there is: the lock calls succeed and waiting is handling.
USB1_API int LIBUSB_CALL libusb_try_lock_events(libusb_context *) {
    return 0;
}
USB1_API void LIBUSB_CALL libusb_lock_events(libusb_context *) {}
USB1_API void LIBUSB_CALL libusb_unlock_events(libusb_context *) {}
USB1_API int LIBUSB_CALL libusb_event_handling_ok(libusb_context *) {
    return 1;
}
USB1_API int LIBUSB_CALL libusb_event_handler_active(libusb_context *) {
    return 0;
}
USB1_API void LIBUSB_CALL libusb_lock_event_waiters(libusb_context *) {}
USB1_API void LIBUSB_CALL libusb_unlock_event_waiters(libusb_context *) {}

USB1_API void LIBUSB_CALL libusb_interrupt_event_handler(libusb_context *) {
    state().wake.notify_all();
}

USB1_API int LIBUSB_CALL libusb_wait_for_event(libusb_context *ctx, struct timeval *tv) {
    return libusb_handle_events_timeout(ctx, tv);
}

USB1_API int LIBUSB_CALL libusb_pollfds_handle_timeouts(libusb_context *) {
    return 1;
}

USB1_API int LIBUSB_CALL libusb_get_next_timeout(libusb_context *, struct timeval *) {
    return 0;
}

// No file descriptors stand behind the simulated devices: the list is empty.
USB1_API const libusb_pollfd **LIBUSB_CALL libusb_get_pollfds(libusb_context *) {
    // An empty list: one null pointer, which the caller frees.
    return static_cast<const libusb_pollfd **>(
        std::calloc(1, sizeof(libusb_pollfd *)));  // NOLINT(bugprone-sizeof-expression)
}

USB1_API void LIBUSB_CALL libusb_free_pollfds(const libusb_pollfd **pollfds) {
    std::free(static_cast<void *>(pollfds));
}

USB1_API void LIBUSB_CALL libusb_set_pollfd_notifiers(libusb_context *, libusb_pollfd_added_cb,
                                                      libusb_pollfd_removed_cb, void *) {}
