/*
 * Checks, normalizes and stores devices and their categories. Bad input is turned into a failure
 * before the repository is reached. Where a name is stored, it is trimmed first. The repository
 * call then goes through _run, which invalidates creator data and reports usage on success. No
 * idea id is given to _run here, so its default applies.
 */
#include "application/creator/creator_commands.h"

#include "application/creator/creator_commands_run.h"
#include "core/utils/text.h"

#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {

CommandResult<CreatorDevice> CreatorCommands::createDevice(const CreatorDevice &device,
                                                           const std::optional<CreatorCustomFieldEdits> &customFields)
{
    if (const Check failed = _validateName(device.name(), u"Cihaz"_s))
        return _invalid<CreatorDevice>(*failed);
    // The category is optional, but an id that is given must pass the check.
    if (!_optionalIdIsValid(device.categoryId()))
        return _invalid<CreatorDevice>(_invalidIdFailure(u"Cihaz kategorisi"_s));
    const CreatorDevice normalized = _normalizedDevice(device);
    // The lambda captures by reference, which works because _run returns its result before these
    // locals go out of scope.
    return _run<CreatorDevice>([&] { return _repository.createDevice(normalized, customFields); },
                               u"creator_device_create_failed"_s);
}

CommandResult<CreatorDevice> CreatorCommands::saveDeviceMetadata(const std::optional<CreatorCustomFieldEdits> &customFields,
                                                                 const CreatorDevice &edited, const CreatorDevice &loaded)
{
    // The loaded id is known to be present by the time the two are compared, so an edited device
    // without an id is refused as well. Loaded 7 with edited 8 fails, since the edit would belong
    // to another record.
    if (!loaded.id() || *loaded.id() < 1 || edited.id() != loaded.id())
        return _invalid<CreatorDevice>(_invalidIdFailure(u"Envanter kaydı"_s));
    if (const Check failed = _validateName(edited.name(), u"Envanter kaydı"_s))
        return _invalid<CreatorDevice>(*failed);
    if (!_optionalIdIsValid(edited.categoryId()))
        return _invalid<CreatorDevice>(_invalidIdFailure(u"Envanter kategorisi"_s));
    // Only the edited device is normalized. The loaded one goes to the repository as it was given,
    // so it still shows the state the edit started from.
    const CreatorDevice normalized = _normalizedDevice(edited);
    return _run<CreatorDevice>([&] { return _repository.saveDeviceMetadata(customFields, normalized, loaded); },
                               u"creator_device_update_failed"_s);
}

CommandResult<void> CreatorCommands::deleteDevice(qint64 deviceId)
{
    if (deviceId < 1)
        return _invalid<void>(_invalidIdFailure(u"Cihaz"_s));
    return _run<void>([&] { _repository.deleteDevice(deviceId); }, u"creator_device_delete_failed"_s);
}

CommandResult<CreatorDeviceCategory> CreatorCommands::createDeviceCategory(const CreatorDeviceCategory &category)
{
    if (const Check failed = _validateName(category.name(), u"Kategori"_s))
        return _invalid<CreatorDeviceCategory>(*failed);
    // The category is rebuilt field by field so that only the name differs. A field added to the
    // type must be added here too, or it falls back to its default on create.
    const CreatorDeviceCategory named({.id = category.id(),
                                       .name = trimUnicode(category.name()),
                                       .createdAt = category.createdAt(),
                                       .sortOrder = category.sortOrder()});
    return _run<CreatorDeviceCategory>([&] { return _repository.createDeviceCategory(named); },
                                       u"creator_device_category_create_failed"_s);
}

CommandResult<void> CreatorCommands::renameDeviceCategory(const CreatorDeviceCategory &loaded, const QString &newName)
{
    if (!loaded.id() || *loaded.id() < 1)
        return _invalid<void>(_invalidIdFailure(u"Kategori"_s));
    if (const Check failed = _validateName(newName, u"Kategori"_s))
        return _invalid<void>(*failed);
    // Only the new name is trimmed; the loaded category is passed on with its earlier name
    // unchanged.
    const QString name = trimUnicode(newName);
    return _run<void>([&] { _repository.renameDeviceCategory(loaded, name); },
                      u"creator_device_category_rename_failed"_s);
}

CommandResult<void> CreatorCommands::reorderDeviceCategories(const std::vector<qint64> &orderedIds,
                                                             const std::vector<qint64> &previousIds)
{
    // An empty list passes this check and the next one, and so reaches the repository.
    if (std::any_of(orderedIds.begin(), orderedIds.end(), [](qint64 id) { return id < 1; }))
        return _invalid<void>(_invalidIdFailure(u"Kategori"_s));
    // A set drops repeats, so a smaller set means a duplicate: 3, 5, 3 gives a set of 2 against a
    // list of 3 and is refused.
    if (QSet<qint64>(orderedIds.begin(), orderedIds.end()).size() != qsizetype(orderedIds.size()))
        return _invalid<void>(_validationFailure(u"duplicate_creator_category_id"_s,
                                                 u"Sıralama listesinde aynı kategori birden fazla olamaz."_s));
    return _run<void>([&] { _repository.reorderDeviceCategories(orderedIds, previousIds); },
                      u"creator_device_category_reorder_failed"_s);
}

CommandResult<void> CreatorCommands::deleteDeviceCategory(qint64 categoryId)
{
    if (categoryId < 1)
        return _invalid<void>(_invalidIdFailure(u"Kategori"_s));
    return _run<void>([&] { _repository.deleteDeviceCategory(categoryId); },
                      u"creator_device_category_delete_failed"_s);
}

// Copies a device with its name trimmed, for both create and save. The fields are listed by hand,
// so one that is left out would be lost in both commands.
CreatorDevice CreatorCommands::_normalizedDevice(const CreatorDevice &device)
{
    return CreatorDevice({.id = device.id(),
                          .name = trimUnicode(device.name()),
                          .dueDate = device.dueDate(),
                          .receivedDate = device.receivedDate(),
                          .categoryId = device.categoryId(),
                          .createdAt = device.createdAt()});
}

} // namespace orvel
