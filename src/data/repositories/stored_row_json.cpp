/*
 * Turns a stored row into a JSON object value by value; the digest is taken over the UTF-8 text of
 * the JSON it is given, so different formatting gives a different digest.
 */
#include "data/repositories/stored_row_json.h"

namespace orvel {

Json storedValueJson(const SqlValue &value)
{
    if (value.isText())
        return jsonString(value.toText());
    if (value.isInteger())
        return value.toInteger();
    if (value.isReal())
        return value.toReal();
    return nullptr;
}

Json storedRowJson(const SqlRow &row)
{
    Json object = Json::object();
    for (const auto &[column, value] : row.entries())
        object[jsonString(column)] = storedValueJson(value);
    return object;
}

QString storedJsonDigest(const Json &value)
{
    return sha256Hex(QByteArray::fromStdString(writeJsonUtf8(value)));
}

} // namespace orvel
