// What tests put into the cloud before they run: institutions, sign-in accounts, profile rows,
// folders and files of the file store, items of personal collections and chat messages; and what
// they read back. Every value goes in as a query parameter.
import pg from 'pg';

/** Empties every table of the project and of the sign-in service. */
export async function emptyTables(pool) {
  const tables = await pool.query(
    `select format('%I.%I', table_schema, table_name) as name from information_schema.tables
      where table_schema in ('public', 'auth') and table_type = 'BASE TABLE'`,
  );
  if (tables.rowCount > 0) await pool.query(`truncate ${tables.rows.map((row) => row.name).join(', ')} cascade`);
}

/** Adds an institution; answers its id. */
export async function addInstitution(pool, { name = 'Escuela de prueba' } = {}) {
  const added = await pool.query('insert into public.rq_institutions (name) values ($1) returning id', [name]);
  return added.rows[0].id;
}

/** Adds a sign-in account; answers its id (the `sub` of its tokens). */
export async function addAccount(pool, { email, password }) {
  if (typeof email !== 'string' || typeof password !== 'string') throw Object.assign(new Error('an account needs "email" and "password"'), { status: 400 });
  const added = await pool.query(
    `insert into auth.users (email, encrypted_password) values ($1, crypt($2, gen_salt('bf', 4))) returning id`,
    [email, password],
  );
  return added.rows[0].id;
}

/** Adds a profile row to rq_users; answers its id. Absent fields are stored as null, `enabled` as true. */
export async function addProfile(pool, profile) {
  const {
    authId = null, institutionId = null, name = null, email = null, role = null, photo = null,
    avatarColor = null, enabled = true, createdAt = null,
  } = profile;
  const added = await pool.query(
    `insert into public.rq_users (auth_id, institution_id, name, email, role, photo, avatar_color, enabled, created_at)
     values ($1, $2, $3, $4, $5, $6, $7, $8, coalesce($9::timestamptz, now())) returning id`,
    [authId, institutionId, name, email, role, photo, avatarColor, enabled, createdAt],
  );
  return added.rows[0].id;
}

/** Every row of a table of the project, oldest first when it has a creation time. */
export async function tableRows(pool, table) {
  const known = await pool.query(
    `select exists (select 1 from information_schema.columns where table_schema = 'public' and table_name = $1 and column_name = 'created_at') as dated,
            exists (select 1 from information_schema.tables where table_schema = 'public' and table_name = $1) as present`,
    [table],
  );
  const { present, dated } = known.rows[0];
  if (!present) throw Object.assign(new Error(`no table "${table}"`), { status: 404 });
  const rows = await pool.query(`select * from public.${pg.escapeIdentifier(table)}${dated ? ' order by created_at' : ''}`);
  return rows.rows;
}

function required(value, what) {
  if (value === undefined || value === null || value === '') throw Object.assign(new Error(`${what} is required`), { status: 400 });
  return value;
}

/** Adds a folder of the file store as it stands (no checks of names or duplicates); answers its id. */
export async function addFolder(pool, folder) {
  const { userId, institutionId, name, parentId = null, scope = 'personal', createdAt = null } = folder;
  const added = await pool.query(
    `insert into public.rq_folders (user_id, institution_id, name, parent_id, scope, created_at, updated_at)
     values ($1, $2, $3, $4, $5, coalesce($6::timestamptz, date_trunc('milliseconds', now())), coalesce($6::timestamptz, date_trunc('milliseconds', now())))
     returning id`,
    [required(userId, '"userId"'), required(institutionId, '"institutionId"'), required(name, '"name"'), parentId, scope, createdAt],
  );
  return added.rows[0].id;
}

/**
 * Adds a file of the file store with its content (`content` as text, or `contentBase64`): its
 * digest is the content's unless `sha256` is given (null: a row without one). Answers {id, sha256}.
 */
export async function addFile(pool, store, file) {
  const {
    createdBy, institutionId, name, folderId = null, category = 'personal', content, contentBase64,
    mimeType = 'application/octet-stream', updatedAt = null,
  } = file;
  if (content !== undefined && contentBase64 !== undefined) throw Object.assign(new Error('give "content" or "contentBase64", not both'), { status: 400 });
  const bytes = contentBase64 !== undefined ? Buffer.from(contentBase64, 'base64') : Buffer.from(content ?? '', 'utf8');
  const stored = await store.put(bytes);
  const sha256 = file.sha256 === undefined ? stored : file.sha256;
  const added = await pool.query(
    `insert into public.rq_files (created_by, institution_id, name, folder_id, category, sha256, size, mime_type, updated_at)
     values ($1, $2, $3, $4, $5, $6, $7, $8, coalesce($9::timestamptz, date_trunc('milliseconds', now())))
     returning id, sha256`,
    [required(createdBy, '"createdBy"'), required(institutionId, '"institutionId"'), required(name, '"name"'), folderId, category, sha256, bytes.length, mimeType, updatedAt],
  );
  return added.rows[0];
}

/**
 * Adds an item to a personal collection as another device would: its change goes out on the
 * owner's channel like any other. Answers its id.
 */
export async function addCollectionItem(pool, item) {
  const {
    userId, institutionId = null, kind = 'note', content = null, url = null, summary = null, tags = [],
    isTask = false, isEvent = false, isImportant = false, eventDate = null, durationMs = null, createdAt = null,
  } = item;
  const added = await pool.query(
    `insert into public.tessaro_items
       (user_id, institution_id, kind, content, url, summary, tags, is_task, is_event, is_important, event_date, duration_ms, created_at)
     values ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, coalesce($13::timestamptz, clock_timestamp()))
     returning id`,
    [required(userId, '"userId"'), institutionId, kind, content, url, summary, tags, isTask, isEvent, isImportant, eventDate, durationMs, createdAt],
  );
  return added.rows[0].id;
}

/** Adds a message to a notes chat history; answers its id. */
export async function addChatMessage(pool, { teacherId, institutionId = null, role, content, createdAt = null }) {
  const added = await pool.query(
    `insert into public.notes_chat_messages (teacher_id, institution_id, role, content, created_at)
     values ($1, $2, $3, $4, coalesce($5::timestamptz, clock_timestamp())) returning id`,
    [required(teacherId, '"teacherId"'), institutionId, required(role, '"role"'), content ?? '', createdAt],
  );
  return added.rows[0].id;
}
