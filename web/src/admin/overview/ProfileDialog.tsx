// "Workspace profile": the logo with its crop, the name and what the workspace is for.
import { useState } from "react";
import { errorText } from "../../lib/api/errors";
import type { Workspace } from "../../lib/api/types";
import { useWorkspace } from "../../lib/live";
import { PicturePicker } from "../../onboarding/PicturePicker";
import { WorkspaceTile } from "../../shell/WorkspaceTile";
import { Button, Field, Modal, TextArea, TextInput, useToast } from "../../ui";
import {
  DESCRIPTION_MAX,
  NAME_MAX,
  descriptionHint,
  nameError,
  trimProfile,
  unchanged,
  type WorkspaceProfile,
} from "./profile";

export const LOGO_NEEDS_STORAGE =
  "Turn on File storage to upload a logo. Until then it shows these initials.";

export const descriptionOf = (workspace: Workspace): string =>
  typeof workspace.description === "string" ? workspace.description : "";

export interface ProfileDialogProps {
  workspace: Workspace;
  onClose(): void;
}

export function ProfileDialog({ workspace, onClose }: ProfileDialogProps) {
  const ws = useWorkspace();
  const toast = useToast();
  const saved: WorkspaceProfile = { name: workspace.name, description: descriptionOf(workspace) };
  const [form, setForm] = useState(saved);
  const [busy, setBusy] = useState(false);
  const error = nameError(form);

  const save = async () => {
    if (error || busy) return;
    if (unchanged(form, saved)) {
      onClose();
      return;
    }
    setBusy(true);
    try {
      await ws.api.updateWorkspace({ ...trimProfile(form) });
      toast("Workspace profile saved");
      onClose();
    } catch (failure) {
      toast(errorText(failure), { tone: "danger" });
      setBusy(false);
    }
  };

  return (
    <Modal
      width={520}
      header="Workspace profile"
      onClose={onClose}
      footer={
        <>
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button form="pm-ws-profile" type="submit" disabled={!!error || busy}>
            {busy ? "Saving…" : "Save"}
          </Button>
        </>
      }
    >
      <form
        id="pm-ws-profile"
        className="pm-wsadmin-profile"
        aria-label="Workspace profile"
        onSubmit={(event) => {
          event.preventDefault();
          void save();
        }}
      >
        <p className="pm-dialog-text">
          What people see in the sidebar, the switcher and on invite links.
        </p>
        <PicturePicker
          label="logo"
          cropTitle="Workspace logo"
          preview={
            <WorkspaceTile
              id={workspace.id}
              name={form.name.trim() || workspace.name}
              logoUrl={workspace.logoUrl}
              size={64}
              hashName
            />
          }
          hasPicture={!!workspace.logoUrl}
          disabledReason={ws.capabilities.files === true ? null : LOGO_NEEDS_STORAGE}
          note="Shown in everyone's sidebar, the workspace switcher and on invite links."
          onUpload={async (picture) => {
            await ws.api.uploadLogo(picture);
            toast("Logo updated");
          }}
          onRemove={async () => {
            await ws.api.removeLogo();
            toast("Logo removed");
          }}
        />
        <Field label="Name" error={error}>
          <TextInput
            value={form.name}
            maxLength={NAME_MAX}
            autoFocus
            onChange={(e) => setForm((f) => ({ ...f, name: e.target.value }))}
          />
        </Field>
        <Field label="What it's for" hint={descriptionHint(form.description)}>
          <TextArea
            value={form.description}
            maxLength={DESCRIPTION_MAX}
            rows={3}
            onChange={(e) => setForm((f) => ({ ...f, description: e.target.value }))}
          />
        </Field>
      </form>
    </Modal>
  );
}
