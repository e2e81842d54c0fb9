// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Inside the DSS-1 message set: how a reply is judged against its request, and how a request
// whose reply failed is made again.

#include "Dss1Protocol.h"
#include "Transaction.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Why a reply was not the one asked for.
struct SpoiledReply {
    std::string failure; // the operation's error when no try brings a good reply
    std::string reason;  // for the notice: "its checksum did not match"
};

using ReplyCheck = std::function<std::optional<SpoiledReply>(const Transaction&)>;

// One request as the notices name it.
struct Exchange {
    std::string what;        // "the multisound list", "the sample data of words 0-1999"
    bool dump = false;       // a message awaiting its acknowledgement: sent again, not asked for again
    std::size_t replySize;   // the reply buffer, zero-filled before every try
};

// Runs t.request through the protocol's device until `check` passes, kTries times at most (see
// Dss1Protocol). t.reply holds the good reply afterwards.
void exchangeChecked(Dss1Protocol& protocol, Transaction& t, const Exchange& exchange, const ReplyCheck& check);

// The request's own bytes came back instead of an answer.
bool isEcho(const Transaction& t);

// The first five bytes are F0 42 3n 0B function, n the protocol's channel.
std::optional<SpoiledReply> headerProblem(const Transaction& t, std::uint8_t channel, std::uint8_t function,
                                          const std::string& failure);
// Exactly `length` bytes came, the last of them F7.
std::optional<SpoiledReply> lengthProblem(const Transaction& t, std::size_t length, const std::string& failure);
// Both of the above.
std::optional<SpoiledReply> frameProblem(const Transaction& t, std::uint8_t channel, std::uint8_t function,
                                         std::size_t length, const std::string& failure);
// The byte before the closing F7 of a `length`-byte reply is the checksum of bytes 5 ... length - 3.
std::optional<SpoiledReply> checksumProblem(const Transaction& t, std::size_t length, const std::string& failure);
