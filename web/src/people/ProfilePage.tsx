// "Your profile": the fields teammates see, the photo of this workspace, the status row and a
// live preview of the own card built from the unsaved values.
import { useContext, useMemo, useState } from "react";
import { errorText } from "../lib/api/errors";
import { serverHost } from "../lib/api/server";
import { useWorkspace, type Member } from "../lib/live";
import { PicturePicker } from "../onboarding";
import { SectionHead, SettingsGroup } from "../settings/blocks";
import type { SettingsPageProps } from "../settings/registry";
import {
  Avatar,
  Button,
  Field,
  SearchSelect,
  Select,
  TextArea,
  TextInput,
  personAvatar,
  useToast,
} from "../ui";
import { ProfileCard } from "./card/ProfileCard";
import { profileOf, usePhotoSaved, useSaveMe, type ProfileFields } from "./me";
import {
  OTHER_PRONOUNS,
  PRONOUN_PRESETS,
  PROFILE_LIMITS,
  aboutHint,
  canSave,
  nameError,
  pronounChoice,
  sameProfile,
  startForm,
  trimForm,
} from "./profile";
import { ownStatus } from "./status";
import { StatusRow } from "./StatusRow";
import { ConnectedAccountsSlot } from "./accountsSlot";
import { localZone, zoneList } from "../lib/dates";
import "./profile.css";

export { ConnectedAccountsSlot };

export const PHOTO_NEEDS_STORAGE_OWNER =
  "Photos need the workspace's file storage. Turn it on under Workspace › File storage.";
export const PHOTO_NEEDS_STORAGE =
  "Photos need the workspace's file storage, which isn't on. A workspace owner can turn it on.";

const PRONOUN_OPTIONS = [
  { value: "", label: "Not shown" },
  ...PRONOUN_PRESETS.map((p) => ({ value: p, label: p })),
  { value: OTHER_PRONOUNS, label: "Something else…" },
];

export function ProfilePage({ layout }: Partial<SettingsPageProps>) {
  const ws = useWorkspace();
  const toast = useToast();
  const saveMe = useSaveMe();
  const photoSaved = usePhotoSaved();
  const Connected = useContext(ConnectedAccountsSlot);
  const [here] = useState(localZone);
  const saved = profileOf(ws.user, ws.me);
  const [base, setBase] = useState(saved);
  const [form, setForm] = useState(() => startForm(saved, here));
  const [otherPronouns, setOtherPronouns] = useState(
    () => pronounChoice(saved.pronouns, false) === OTHER_PRONOUNS,
  );
  const [busy, setBusy] = useState(false);

  // The record changed underneath (a save, another device): an untouched form follows it.
  if (!sameProfile(saved, base)) {
    setBase(saved);
    if (sameProfile(form, startForm(base, here))) setForm(startForm(saved, here));
  }

  const zones = useMemo(
    () => zoneList(saved.timeZone).map((z) => ({ value: z.zone, label: z.label })),
    [saved.timeZone],
  );
  const start = startForm(saved, here);
  const changed = !sameProfile(form, start);
  const set = (key: keyof ProfileFields) => (value: string) =>
    setForm((f) => ({ ...f, [key]: value }));

  const save = async () => {
    if (!canSave(form, saved) || busy) return;
    const sent = trimForm(form);
    setBusy(true);
    try {
      await saveMe({ ...sent });
      setForm(sent);
      toast("Profile saved");
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
    } finally {
      setBusy(false);
    }
  };

  const undo = () => {
    setForm(start);
    setOtherPronouns(pronounChoice(start.pronouns, false) === OTHER_PRONOUNS);
  };

  const workspaceName = ws.state.workspace?.name ?? "this workspace";
  const files = ws.capabilities.files === true;
  const owner = ws.me?.role === "owner";
  const zoneHint =
    !saved.timeZone && form.timeZone === here
      ? "Taken from this computer. Save to show teammates your local time."
      : "Teammates see your local time on your profile.";
  const choice = pronounChoice(form.pronouns, otherPronouns);

  const preview: Member = {
    ...(ws.me ?? { id: ws.user?.id ?? "me", kind: "human", displayName: "" }),
    displayName: form.name.trim(),
    title: form.title,
    pronouns: form.pronouns,
    timeZone: form.timeZone,
    about: form.about,
    status: ownStatus(ws.user, ws.me),
  };

  return (
    <div className="pm-settings-page pm-profile-page">
      <SectionHead
        title="Your profile"
        sub={`What teammates see when they open your profile. The same in every workspace on ${serverHost(ws.account.server)}, except your photo.`}
      />
      <div className="pm-profile-page__columns" data-narrow={layout?.narrow || undefined}>
        <form
          className="pm-profile-form"
          aria-label="Your profile"
          onSubmit={(event) => {
            event.preventDefault();
            void save();
          }}
        >
          <PicturePicker
            label="photo"
            cropTitle="Your photo"
            round
            preview={<Avatar {...personAvatar(ws.me, form.name || saved.name)} size={64} />}
            hasPicture={!!ws.me?.photoUrl}
            disabledReason={files ? null : owner ? PHOTO_NEEDS_STORAGE_OWNER : PHOTO_NEEDS_STORAGE}
            note={`For ${workspaceName} only. Each workspace keeps its own.`}
            onUpload={async (picture) => {
              photoSaved(await ws.api.uploadPhoto(picture));
              toast("Photo updated");
            }}
            onRemove={async () => {
              photoSaved(await ws.api.removePhoto(), null);
              toast("Photo removed");
            }}
          />
          <Field label="Name" error={nameError(form)}>
            <TextInput
              value={form.name}
              maxLength={PROFILE_LIMITS.name}
              autoComplete="name"
              onChange={(e) => set("name")(e.target.value)}
            />
          </Field>
          <Field label="What you do" hint="A few words, e.g. Product designer. Agents read it too.">
            <TextInput
              value={form.title}
              maxLength={PROFILE_LIMITS.title}
              onChange={(e) => set("title")(e.target.value)}
            />
          </Field>
          <Field label="Pronouns" hint="Up to 40 characters, e.g. xe/xem.">
            <div className="pm-profile-form__pronouns">
              <Select
                aria-label="Pronouns"
                options={PRONOUN_OPTIONS}
                value={choice}
                onChange={(e) => {
                  const value = e.target.value;
                  const other = value === OTHER_PRONOUNS;
                  setOtherPronouns(other);
                  // Free text starts from what was typed before, never from a preset.
                  if (other) set("pronouns")(choice === OTHER_PRONOUNS ? form.pronouns : "");
                  else set("pronouns")(value);
                }}
              />
              {choice === OTHER_PRONOUNS && (
                <TextInput
                  aria-label="Your pronouns"
                  value={form.pronouns}
                  maxLength={PROFILE_LIMITS.pronouns}
                  autoFocus={otherPronouns && !form.pronouns}
                  onChange={(e) => set("pronouns")(e.target.value)}
                />
              )}
            </div>
          </Field>
          <Field label="Time zone" hint={zoneHint}>
            <SearchSelect
              aria-label="Time zone"
              placeholder="Search time zones"
              options={zones}
              value={form.timeZone}
              onChange={(e) => set("timeZone")(e.target.value)}
            />
          </Field>
          <Field label="About" hint={aboutHint(form.about)}>
            <TextArea
              value={form.about}
              maxLength={PROFILE_LIMITS.about}
              rows={4}
              onChange={(e) => set("about")(e.target.value)}
            />
          </Field>
          <div className="pm-profile-form__actions">
            <Button variant="secondary" disabled={!changed || busy} onClick={undo}>
              Undo changes
            </Button>
            <Button variant="primary" type="submit" disabled={!canSave(form, saved) || busy}>
              Save
            </Button>
          </div>
        </form>
        <aside className="pm-profile-preview" aria-label="How teammates see you">
          <h3 className="pm-profile-preview__title">How teammates see you</h3>
          <p className="pm-profile-preview__sub">
            They open it from your name or photo in messages, @mentions and Members. Unsaved changes
            show here first.
          </p>
          <div className="pm-profile-card pm-profile-preview__card" inert>
            <ProfileCard member={preview} />
          </div>
        </aside>
      </div>
      <SettingsGroup title="Status">
        <StatusRow />
      </SettingsGroup>
      {Connected && <Connected />}
    </div>
  );
}
