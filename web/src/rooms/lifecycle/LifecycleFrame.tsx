import type { ReactNode } from "react";
import { Button, Modal } from "../../ui";
import "../manage.css";

export interface LifecycleAction {
  label: string;
  onClick: () => void;
  disabled?: boolean;
  danger?: boolean;
}

/** The frame of the archive, move and delete dialogs: title, body, error line, Cancel and the action. */
export function LifecycleFrame({
  title,
  width,
  onClose,
  error,
  action,
  actions,
  children,
}: {
  title: string;
  width: number;
  onClose: () => void;
  error?: string | null;
  /** Beside Cancel; `actions` replaces both. */
  action?: LifecycleAction;
  actions?: ReactNode;
  children?: ReactNode;
}) {
  return (
    <Modal
      header={title}
      width={width}
      onClose={onClose}
      className="pm-manage"
      footer={
        <div className="pm-manage__foot">
          {error && (
            <p className="pm-manage__error" role="alert">
              {error}
            </p>
          )}
          <div className="pm-manage__buttons">
            {actions ?? (
              <>
                <Button variant="secondary" onClick={onClose}>
                  Cancel
                </Button>
                {action && (
                  <Button
                    variant={action.danger ? "danger" : "primary"}
                    disabled={action.disabled}
                    onClick={action.onClick}
                  >
                    {action.label}
                  </Button>
                )}
              </>
            )}
          </div>
        </div>
      }
    >
      {children}
    </Modal>
  );
}
