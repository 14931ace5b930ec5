import { openSettings } from "../../shell/bus";
import { Button, Icon, PaneHeader } from "../../ui";

/** The page of a workspace that stores no files. */
export function NoStorage({ owner }: { owner: boolean }) {
  return (
    <main className="pm-main pm-library" aria-label="Files">
      <PaneHeader glyph={<Icon name="folder" size={18} />} title="Files" />
      <div className="pm-library__nostorage">
        <Icon name="hard-drive" size={28} className="pm-library__nostorage-icon" />
        <p>
          <strong>Turn on file storage</strong> to share files in conversations. Everything people
          share then shows up here, each file only for the people who can open it.
        </p>
        {owner ? (
          <Button
            variant="primary"
            onClick={() => openSettings({ tab: "workspace", workspaceSection: "storage" })}
          >
            Set up file storage
          </Button>
        ) : (
          <p className="pm-library__nostorage-ask">Ask a workspace owner to turn it on.</p>
        )}
      </div>
    </main>
  );
}
