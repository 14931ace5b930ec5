// Forms: the form block, the survey's form and the form dialog.
import { useCallback, useMemo, useState, type ReactNode } from "react";
import { Button, Modal } from "../../ui";
import type { Block, BlockElement } from "../types";
import type { FormDialogSpec } from "../types";
import {
  BlocksContext,
  FieldScopeContext,
  useBlocksEnv,
  useFieldScope,
  type FieldScope,
} from "./env";
import { BlockElementView } from "./elements";
import {
  collectValues,
  elementsOf,
  missingRequired,
  placeBlocks,
  type ControlValue,
  type ControlValues,
} from "./logic";
import { listOf, str } from "./parts";
import { ReadOnlyBlocks } from "./ReadOnlyBlocks";
import { useDialogEnv } from "./useBlocksEnv";

export function fieldsOf(value: unknown): BlockElement[] {
  return listOf<BlockElement>(value).filter((e) => typeof e.type === "string");
}

/** The fields of a form, each with its label and its error. */
function Fields({ fields, blockId }: { fields: BlockElement[]; blockId: string }) {
  return (
    <div className="pm-blocks__form-fields">
      {fields.map((field, i) => (
        <BlockElementView key={field.action_id ?? i} element={field} blockId={blockId} />
      ))}
    </div>
  );
}

/** A form inside a message: its values live with the message's other controls. */
export function FormBody({
  fields,
  blockId,
  submitText,
  busyKey,
  onSubmit,
  children,
}: {
  fields: BlockElement[];
  blockId: string;
  submitText: string;
  busyKey: string;
  onSubmit: () => void;
  children?: ReactNode;
}) {
  const env = useBlocksEnv();
  const outer = useFieldScope();
  const scope: FieldScope = useMemo(() => ({ ...outer, inForm: true }), [outer]);
  const busy = env.busy === busyKey;
  const blocked = busy || missingRequired(fields, outer.values) || env.readOnly;
  return (
    <FieldScopeContext.Provider value={scope}>
      <form
        className="pm-blocks__form"
        noValidate
        onSubmit={(event) => {
          event.preventDefault();
          if (!blocked) onSubmit();
        }}
      >
        {children}
        <Fields fields={fields} blockId={blockId} />
        <div className="pm-blocks__form-foot">
          <Button type="submit" size="sm" disabled={blocked} aria-busy={busy || undefined}>
            {submitText}
          </Button>
        </div>
      </form>
    </FieldScopeContext.Provider>
  );
}

export function FormBlock({ block, id }: { block: Block; id: string }) {
  const env = useBlocksEnv();
  const fields = fieldsOf(block.fields);
  const submit = block.submit as { text?: unknown } | undefined;
  return (
    <FormBody
      fields={fields}
      blockId={id}
      submitText={str(submit?.text) || "Submit"}
      busyKey={`submit/${id}`}
      onSubmit={() => void env.submitForm(id, fields)}
    >
      {str(block.title) && <div className="pm-blocks__title">{str(block.title)}</div>}
    </FormBody>
  );
}

export interface FormDialogProps {
  dialog: FormDialogSpec;
  /** The relay the answers go to: "Asked by {relay}. What you enter is sent to it." */
  sentTo?: string;
  errors: Record<string, string>;
  busy: boolean;
  onClose: () => void;
  onSubmit: (values: Record<string, unknown>) => void;
}

/** A form that opens as a dialog; its form and actions blocks are its fields. */
export function FormDialog({ dialog, sentTo, errors, busy, onClose, onSubmit }: FormDialogProps) {
  const env = useDialogEnv();
  const [values, setValues] = useState<ControlValues>({});
  const setValue = useCallback(
    (id: string, value: ControlValue) => setValues((v) => ({ ...v, [id]: value })),
    [],
  );
  const placed = placeBlocks(listOf<Block>(dialog.blocks), "p");
  const fields = placed.flatMap((p) =>
    p.block.type === "form"
      ? fieldsOf(p.block.fields)
      : p.block.type === "actions"
        ? elementsOf(p.block)
        : [],
  );
  const shown = placed
    .filter((p) => p.block.type !== "form" && p.block.type !== "actions")
    .map((p) => p.block);
  const scope: FieldScope = useMemo(
    () => ({ inForm: true, values, setValue, errors }),
    [values, setValue, errors],
  );
  const blocked = busy || missingRequired(fields, values);
  const title = str(dialog.title) || "Form";
  return (
    <Modal width={480} header={title} onClose={onClose} className="pm-blocks-dialog">
      <BlocksContext.Provider value={env}>
        <FieldScopeContext.Provider value={scope}>
          <form
            className="pm-blocks__form"
            noValidate
            onSubmit={(event) => {
              event.preventDefault();
              if (!blocked) onSubmit(collectValues(fields, values));
            }}
          >
            {sentTo && (
              <p className="pm-blocks__sent-to">Asked by {sentTo}. What you enter is sent to it.</p>
            )}
            {shown.length > 0 && <ReadOnlyBlocks blocks={shown} />}
            <DialogFields fields={fields} />
            <div className="pm-blocks__form-foot">
              <Button variant="secondary" onClick={onClose}>
                Cancel
              </Button>
              <Button type="submit" disabled={blocked} aria-busy={busy || undefined}>
                {str(dialog.submit) || "Submit"}
              </Button>
            </div>
          </form>
        </FieldScopeContext.Provider>
      </BlocksContext.Provider>
    </Modal>
  );
}

/** A dialog's fields: they only store values, so they need no message to answer to. */
function DialogFields({ fields }: { fields: BlockElement[] }) {
  return <Fields fields={fields} blockId="dialog" />;
}
