// "Keyboard shortcuts": what the composer's keys do, written for this system.
import type { Platform } from "../desktop";
import { Modal } from "../ui";
import { shortcutGroups } from "./toolbar";

export function ShortcutsDialog({
  platform,
  onClose,
}: {
  platform: Platform;
  onClose: () => void;
}) {
  return (
    <Modal header="Keyboard shortcuts" width={420} onClose={onClose}>
      {shortcutGroups(platform).map((group) => (
        <section key={group.title ?? "editing"} className="pm-shortcuts">
          {group.title && <h3 className="pm-shortcuts__title">{group.title}</h3>}
          <dl className="pm-shortcuts__list">
            {group.rows.map((row) => (
              <div key={row.label} className="pm-shortcuts__row">
                <dt>{row.label}</dt>
                <dd>
                  <kbd>{row.keys}</kbd>
                </dd>
              </div>
            ))}
          </dl>
        </section>
      ))}
    </Modal>
  );
}
