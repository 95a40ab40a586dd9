#pragma once

// The parameters of one request, wherever they came: the JSON object of a POST body, the text
// fields of a multipart form, or the query of a GET. Readers are lenient about the form (a number
// may come as a number or as its text) and strict about the value: what does not read is absent.

#include "tests/server/test_server.h"

#include <optional>
#include <string>
#include <vector>

namespace qbtest {

class RequestParams {
public:
    explicit RequestParams(const RecordedRequest& request);

    bool has(const std::string& name) const;
    // Present and not JSON null.
    bool hasValue(const std::string& name) const;
    std::optional<qint64> integer(const std::string& name) const;
    std::optional<double> number(const std::string& name) const;
    // Texts as they are; numbers and booleans by their JSON text.
    std::optional<std::string> text(const std::string& name) const;
    // A JSON array of integers, or a text of integers joined by ","; none when an element is not one.
    std::optional<std::vector<qint64>> integers(const std::string& name) const;
    // The raw JSON value (a form or query value is a JSON string); null when absent.
    Json value(const std::string& name) const;
    // The file parts of a multipart form.
    const std::vector<ReceivedPart>& parts() const {
        return _parts;
    }
    const ReceivedPart* file(const std::string& name) const;
    // Whether the request's body was a JSON object (or there was no body to be one).
    bool wellFormed() const {
        return _wellFormed;
    }

private:
    Json _values = Json::object();
    std::vector<ReceivedPart> _parts;
    bool _wellFormed = true;
};

}  // namespace qbtest
