// What tests put into the cloud before they run: institutions, sign-in accounts, profile rows;
// and what they read back. Every value goes in as a query parameter.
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

/** Adds a profile row to rq_users; answers its id. Absent fields are stored as null. */
export async function addProfile(pool, profile) {
  const { authId = null, institutionId = null, name = null, email = null, role = null, photo = null, createdAt = null } = profile;
  const added = await pool.query(
    `insert into public.rq_users (auth_id, institution_id, name, email, role, photo, created_at)
     values ($1, $2, $3, $4, $5, $6, coalesce($7::timestamptz, now())) returning id`,
    [authId, institutionId, name, email, role, photo, createdAt],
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
